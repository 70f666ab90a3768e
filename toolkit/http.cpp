#include "toolkit/http.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

#include "toolkit/caught.h"
#include "toolkit/handle.h"

namespace tk {
namespace {

// Both limits apply to each step, so one fetch of a dead server ends within about this long.
const DWORD kConnectTimeoutMs = 5000;
const DWORD kReceiveTimeoutMs = 5000;

// Wine honours the time-outs only on the connection and request handles.
void SetTimeouts(HINTERNET h) {
  DWORD connect = kConnectTimeoutMs, receive = kReceiveTimeoutMs, retries = 1;
  InternetSetOptionA(h, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(h, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
  InternetSetOptionA(h, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionA(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionA(h, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

}  // namespace

std::string HttpGet(const std::string& url, size_t maxBody) {
  try {
    std::vector<char> host(INTERNET_MAX_HOST_NAME_LENGTH + 1), path(INTERNET_MAX_URL_LENGTH + 1),
        extra(INTERNET_MAX_URL_LENGTH + 1);
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = static_cast<DWORD>(path.size());
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (url.empty() || !InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return {};
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return {};
    if (parts.dwHostNameLength == 0) return {};
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    std::string object = std::string(path.data(), parts.dwUrlPathLength) + std::string(extra.data(), parts.dwExtraInfoLength);
    if (object.empty()) object = "/";

    InternetHandle session(InternetOpenA("Repliqo", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return {};
    SetTimeouts(session.get());
    InternetHandle connection(InternetConnectA(session.get(), host.data(), parts.nPort, nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return {};
    SetTimeouts(connection.get());
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH;
    if (secure) flags |= INTERNET_FLAG_SECURE;
    InternetHandle request(HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0));
    if (!request) return {};
    SetTimeouts(request.get());
    if (!HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) return {};

    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status >= 400)
      return {};

    std::string body;
    std::vector<char> chunk(1 << 16);
    for (;;) {
      DWORD got = 0;
      if (!InternetReadFile(request.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got)) return {};
      if (got == 0) break;
      if (body.size() + got > maxBody) return {};
      body.append(chunk.data(), got);
    }
    return body;
  } catch (...) {
    RecordCaught("HttpGet");
    return {};
  }
}

}  // namespace tk
