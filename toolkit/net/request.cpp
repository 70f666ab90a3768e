#include "toolkit/net/request.h"

#include <vector>

#include "toolkit/base/text.h"
#include "toolkit/net/url.h"

namespace tk {
namespace {

// Wine honours the time-outs only on the connection and request handles: every handle gets
// them.
void SetTimeouts(HINTERNET h, const RequestSettings& settings) {
  DWORD connect = settings.connectMs, receive = settings.receiveMs, retries = 1;
  wininet::InternetSetOptionW(h, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  wininet::InternetSetOptionW(h, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
  wininet::InternetSetOptionW(h, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
  wininet::InternetSetOptionW(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  wininet::InternetSetOptionW(h, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

// The request's path and query as the wire carries it: the address's code page 936 bytes
// above ASCII written as %XX, so that no system code page stands between them and the server.
std::wstring WireObject(const std::string& object) {
  static const char kHex[] = "0123456789ABCDEF";
  std::wstring wire;
  for (unsigned char c : object) {
    if (c < 0x80) {
      wire += static_cast<wchar_t>(c);
    } else {
      wire += L'%';
      wire += static_cast<wchar_t>(kHex[c >> 4]);
      wire += static_cast<wchar_t>(kHex[c & 15]);
    }
  }
  return wire;
}

}  // namespace

void HttpRequest::Close() {
  request_.reset();
  connection_.reset();
  session_.reset();
}

std::wstring HttpRequest::Header(DWORD which) const {
  if (!request_) return {};
  DWORD bytes = 0;
  wininet::HttpQueryInfoW(request_.get(), which, nullptr, &bytes, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (!wininet::HttpQueryInfoW(request_.get(), which, text.data(), &bytes, nullptr)) return {};
  return std::wstring(text.data());
}

RequestFailure HttpRequest::SendOnce(const std::wstring& headers, const RequestSettings& settings) {
  Close();
  status_ = 0;
  error_ = 0;
  UrlParts parts;
  if (!SplitUrl(url_, &parts)) return RequestFailure::BadAddress;
  auto unreachable = [this] {
    error_ = GetLastError();
    return RequestFailure::Unreachable;
  };
  session_.reset(wininet::InternetOpenW(settings.agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session_) return unreachable();
  SetTimeouts(session_.get(), settings);
  connection_.reset(wininet::InternetConnectW(session_.get(), WideFrom936(parts.host).c_str(), parts.port, nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection_) return unreachable();
  SetTimeouts(connection_.get(), settings);
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH |
                INTERNET_FLAG_NO_AUTO_REDIRECT | (parts.secure ? INTERNET_FLAG_SECURE : 0);
  request_.reset(wininet::HttpOpenRequestW(connection_.get(), L"GET", WireObject(parts.object).c_str(), nullptr, nullptr,
                                  nullptr, flags, 0));
  if (!request_) return unreachable();
  SetTimeouts(request_.get(), settings);
  if (!wininet::HttpSendRequestW(request_.get(), headers.empty() ? nullptr : headers.c_str(),
                        static_cast<DWORD>(headers.size()), nullptr, 0))
    return unreachable();
  DWORD size = sizeof status_;
  if (!wininet::HttpQueryInfoW(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status_, &size, nullptr))
    return unreachable();
  return RequestFailure::None;
}

RequestFailure HttpRequest::Send(const std::string& url, const std::wstring& headers,
                                 const RequestSettings& settings) {
  url_ = url;
  for (int hop = 0;; ++hop) {
    RequestFailure failure = SendOnce(headers, settings);
    if (failure != RequestFailure::None) return failure;
    if (status_ < 300 || status_ >= 400 || status_ == 304) return RequestFailure::None;
    // Only a redirect to the same origin is taken: the address was chosen for its server.
    std::string target = ResolveUrl(url_, To936(Header(HTTP_QUERY_LOCATION)));
    if (target.empty() || !SameOrigin(target, url_) || hop == settings.maxRedirects) return RequestFailure::Redirected;
    url_ = target;
  }
}

}  // namespace tk
