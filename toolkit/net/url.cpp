#include "toolkit/net/url.h"

#include <cstring>

namespace tk {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasScheme(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

}  // namespace

bool SplitUrl(const std::string& url, UrlParts* parts) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F || c == '\\') return false;
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return false;
  std::string scheme;
  for (size_t i = 0; i < schemeEnd; ++i) scheme += Lower(url[i]);
  UrlParts p;
  if (scheme == "https") {
    p.secure = true;
    p.port = 443;
  } else if (scheme == "http") {
    p.port = 80;
  } else {
    return false;
  }
  size_t hostStart = schemeEnd + 3;
  size_t authorityEnd = url.find_first_of("/?#", hostStart);
  if (authorityEnd == std::string::npos) authorityEnd = url.size();
  std::string authority = url.substr(hostStart, authorityEnd - hostStart);
  if (authority.find('@') != std::string::npos) return false;
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    p.host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      portText = authority.substr(close + 2);
      if (portText.empty()) return false;
    }
  } else {
    size_t colon = authority.find(':');
    p.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return false;
    }
    for (char& c : p.host) {
      c = Lower(c);
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
    }
  }
  if (p.host.empty()) return false;
  if (!portText.empty()) {
    if (portText.size() > 5) return false;
    unsigned long value = 0;
    for (char c : portText) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    p.port = static_cast<unsigned short>(value);
  }
  p.object = url.substr(authorityEnd);
  size_t fragment = p.object.find('#');
  if (fragment != std::string::npos) p.object.erase(fragment);
  if (p.object.empty() || p.object[0] != '/') p.object.insert(0, "/");
  *parts = p;
  return true;
}

std::string OriginOf(const std::string& url) {
  UrlParts p;
  if (!SplitUrl(url, &p)) return {};
  return std::string(p.secure ? "https" : "http") + "://" + p.host + ":" + std::to_string(p.port);
}

bool SameOrigin(const std::string& a, const std::string& b) {
  std::string origin = OriginOf(a);
  return !origin.empty() && origin == OriginOf(b);
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  if (reference.empty()) return {};
  if (HasScheme(reference)) return reference;
  size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return {};
  if (reference.compare(0, 2, "//") == 0) return base.substr(0, schemeEnd + 1) + reference;
  size_t pathStart = base.find_first_of("/?#", schemeEnd + 3);
  std::string root = base.substr(0, pathStart);
  if (reference[0] == '/') return root + reference;
  if (pathStart == std::string::npos) return root + "/" + reference;
  size_t queryStart = base.find_first_of("?#", pathStart);
  std::string path = base.substr(pathStart, queryStart == std::string::npos ? std::string::npos : queryStart - pathStart);
  return root + path.substr(0, path.rfind('/') + 1) + reference;
}

}  // namespace tk
