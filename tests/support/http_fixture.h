#pragma once
// Helpers of the tests that use the local HTTP server (http_server.py): its address, fixture
// files in its document root, and its request log.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testhttp {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

inline std::string Port() { return Env("REPLIQO_HTTP_PORT"); }
inline std::string Root() { return Env("REPLIQO_HTTP_ROOT"); }
// "http://127.0.0.1:<port>" followed by the path (which starts with "/").
inline std::string Url(const std::string& path) { return "http://127.0.0.1:" + Port() + path; }

// The path with a query that no other test run sends, so that its log entries are its own
// (the server ignores the query).
inline std::string Unique(const std::string& path) {
  static const std::string tag =
      std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount());
  static unsigned counter = 0;
  return path + (path.find('?') == std::string::npos ? "?run=" : "&run=") + tag + "." + std::to_string(++counter);
}

// Writes a file under the document root (relative path with "/" or "\"), creating folders.
inline bool PutFile(const std::string& relative, const std::string& bytes) {
  std::vector<std::string> parts(1);
  for (char c : relative) {
    if (c == '/' || c == '\\') {
      if (!parts.back().empty()) parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  std::string path = Root();
  for (size_t i = 0; i < parts.size(); ++i) {
    path += "\\" + parts[i];
    if (i + 1 < parts.size()) CreateDirectoryA(path.c_str(), nullptr);
  }
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

// Deterministic bytes that differ at every offset pattern a download could confuse.
inline std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(x >> 24);
  }
  return bytes;
}

// The small volume of the disk-full tests (tests/CMakeLists.txt); empty when none could be
// mounted on this machine.
inline std::string SmallDisk() {
  std::string dir = Env("REPLIQO_SMALL_DISK");
  ULARGE_INTEGER total;
  if (dir.empty() || !GetDiskFreeSpaceExA((dir + "\\").c_str(), nullptr, &total, nullptr) ||
      total.QuadPart > (64u << 20))
    return {};
  return dir;
}

struct LoggedRequest {
  std::string method, path, range, status, ifRange;
};

// The requests the server logged for exactly this raw path (as sent, percent escapes kept).
inline std::vector<LoggedRequest> RequestsFor(const std::string& rawPath) {
  std::ifstream log(Root() + "\\requests.log", std::ios::binary);
  std::vector<LoggedRequest> found;
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    LoggedRequest r;
    std::getline(fields, r.method, '\t');
    std::getline(fields, r.path, '\t');
    std::getline(fields, r.range, '\t');
    std::getline(fields, r.status, '\t');
    std::getline(fields, r.ifRange, '\t');
    if (r.path == rawPath) found.push_back(r);
  }
  return found;
}

}  // namespace testhttp
