#pragma once
// One GET through WinINet, shared by the HTTP fetch (http.cpp) and the download engine:
// session, connection and request with the caller's time-outs, sent with extra headers,
// redirects followed by hand and only within the address's own origin (scheme, host, port),
// then the status and the headers. What is read from the body is the caller's business.
#include <windows.h>

#include <wininet.h>

#include <string>

#include "toolkit/net/net_libraries.h"

namespace tk {

struct RequestSettings {
  const wchar_t* agent = L"Repliqo";
  DWORD connectMs = 5000;
  DWORD receiveMs = 5000;  // also the send time-out
  int maxRedirects = 5;
};

enum class RequestFailure {
  None,
  BadAddress,   // not an http:// or https:// address SplitUrl accepts
  Unreachable,  // no session, connection or answer; error() has the WinINet or Win32 code
  Redirected,   // a redirect to another origin, one without a usable Location, or too many
};

class HttpRequest {
public:
  // Sends a GET of `url` (code page 936 bytes; those above ASCII go out as %XX) with the
  // extra `headers` ("Name: value\r\n" lines, may be empty). A 304 is no redirect.
  RequestFailure Send(const std::string& url, const std::wstring& headers, const RequestSettings& settings);
  DWORD status() const { return status_; }
  DWORD error() const { return error_; }
  // The address finally answered, after the redirects taken.
  const std::string& url() const { return url_; }
  // A response header's text; empty when absent.
  std::wstring Header(DWORD which) const;
  HINTERNET handle() const { return request_.get(); }
  void Close();

private:
  RequestFailure SendOnce(const std::wstring& headers, const RequestSettings& settings);

  InternetHandle session_, connection_, request_;
  std::string url_;
  DWORD status_ = 0;
  DWORD error_ = 0;
};

}  // namespace tk
