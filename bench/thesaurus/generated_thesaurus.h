#pragma once
// The generated thesaurus both thesaurus benchmarks measure: entries like a user's, some with
// the documented extra keys, three replies of varied length, every 50th keyword on two lines.
#include <string>

inline std::string Keyword(int i) {
  std::string k = "关键词" + std::to_string(i);
  if (i % 50 == 7) k += "\\n第二行";
  return k;
}

inline std::string Thesaurus(int entries) {
  std::string text;
  text.reserve(static_cast<size_t>(entries) * 120);
  for (int i = 0; i < entries; ++i) {
    text += "[" + Keyword(i) + "]\r\n";
    if (i % 3 == 0) text += "方式=设置匹配问\r\n优先级=1\r\n";
    text += "回答=您好，请问有什么可以帮您？" + std::to_string(i) + "|:|稍等片刻|:|";
    text.append(static_cast<size_t>(i % 40), 'x');
    text += "\r\n";
  }
  return text;
}
