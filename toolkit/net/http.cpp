#include "toolkit/net/http.h"

#include <wininet.h>

#include <cwchar>
#include <memory>
#include <vector>

#include "toolkit/base/caught.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"
#include "toolkit/net/url.h"

namespace tk {
namespace {

// Both limits apply to each step, so one fetch of a dead server ends within about this long.
const DWORD kConnectTimeoutMs = 5000;
const DWORD kReceiveTimeoutMs = 5000;
const int kMaxRedirects = 5;

// Wine honours the time-outs only on the connection and request handles.
void SetTimeouts(HINTERNET h) {
  DWORD connect = kConnectTimeoutMs, receive = kReceiveTimeoutMs, retries = 1;
  InternetSetOptionW(h, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(h, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
  InternetSetOptionW(h, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(h, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

HttpResult Failed(HttpFailure failure) {
  HttpResult result;
  result.failure = failure;
  return result;
}

bool Expired(ULONGLONG deadline) { return deadline != 0 && GetTickCount64() >= deadline; }

// A header of the answer, as code page 936 text.
std::string HeaderOf(HINTERNET request, DWORD which) {
  std::vector<wchar_t> text(INTERNET_MAX_URL_LENGTH + 1);
  DWORD size = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));  // in bytes
  if (!HttpQueryInfoW(request, which, text.data(), &size, nullptr)) return {};
  return To936(std::wstring(text.data(), size / sizeof(wchar_t)));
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

std::string LocationOf(HINTERNET request) { return HeaderOf(request, HTTP_QUERY_LOCATION); }

// A header value from the caller: no line break may end the header early and add others.
bool SafeHeaderValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// One request of the address; `next` receives the target of a same-origin redirect.
HttpResult FetchOnce(const std::string& url, const HttpOptions& options, std::string* next) {
  HttpResult result;
  UrlParts parts;
  if (!SplitUrl(url, &parts)) {
    result.failure = HttpFailure::BadAddress;
    return result;
  }
  result.failure = HttpFailure::Unreachable;
  tk::InternetHandle session(InternetOpenW(L"Repliqo", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return result;
  SetTimeouts(session.get());
  tk::InternetHandle connection(InternetConnectW(session.get(), WideFrom936(parts.host).c_str(), parts.port, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return result;
  SetTimeouts(connection.get());
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH |
                INTERNET_FLAG_NO_AUTO_REDIRECT;
  if (parts.secure) flags |= INTERNET_FLAG_SECURE;
  tk::InternetHandle request(HttpOpenRequestW(connection.get(), L"GET", WireObject(parts.object).c_str(), nullptr, nullptr, nullptr,
                                          flags, 0));
  if (!request) return result;
  SetTimeouts(request.get());
  std::string headers;
  if (!options.ifNoneMatch.empty() && SafeHeaderValue(options.ifNoneMatch))
    headers += "If-None-Match: " + options.ifNoneMatch + "\r\n";
  if (!options.ifModifiedSince.empty() && SafeHeaderValue(options.ifModifiedSince))
    headers += "If-Modified-Since: " + options.ifModifiedSince + "\r\n";
  const std::wstring wideHeaders = WideFrom936(headers);
  if (!HttpSendRequestW(request.get(), wideHeaders.empty() ? nullptr : wideHeaders.c_str(),
                        static_cast<DWORD>(wideHeaders.size()), nullptr, 0))
    return result;

  DWORD size = sizeof result.status;
  if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &result.status, &size, nullptr))
    return result;
  result.etag = HeaderOf(request.get(), HTTP_QUERY_ETAG);
  result.lastModified = HeaderOf(request.get(), HTTP_QUERY_LAST_MODIFIED);
  if (result.status == 304) {
    result.failure = HttpFailure::None;
    return result;
  }
  if (result.status >= 300 && result.status < 400) {
    // Only a redirect to the same origin is taken: the address was chosen for its server.
    std::string target = ResolveUrl(url, LocationOf(request.get()));
    result.failure = HttpFailure::Redirected;
    if (!target.empty() && SameOrigin(target, url)) *next = target;
    return result;
  }
  if (result.status >= 400) {
    result.failure = HttpFailure::Status;
    return result;
  }
  // A body announced larger than the limit is not read at all.
  wchar_t length[32] = L"";
  DWORD lengthSize = sizeof length - sizeof length[0];  // in bytes
  if (HttpQueryInfoW(request.get(), HTTP_QUERY_CONTENT_LENGTH, length, &lengthSize, nullptr) &&
      std::wcstoull(length, nullptr, 10) > options.maxBody) {
    result.failure = HttpFailure::TooLarge;
    return result;
  }
  // Read what has arrived, piece by piece, so that a trickling server cannot hold the fetch
  // beyond its deadline.
  std::vector<char> chunk(1 << 16);
  for (;;) {
    if (Expired(options.deadline)) {
      result.failure = HttpFailure::TimedOut;
      return result;
    }
    DWORD available = 0;
    if (!InternetQueryDataAvailable(request.get(), &available, 0, 0)) return result;
    if (available == 0) break;
    DWORD got = 0;
    DWORD wanted = available < chunk.size() ? available : static_cast<DWORD>(chunk.size());
    if (!InternetReadFile(request.get(), chunk.data(), wanted, &got)) return result;
    if (got == 0) break;
    if (result.body.size() + got > options.maxBody) {
      result.failure = HttpFailure::TooLarge;
      result.body.clear();
      return result;
    }
    result.body.append(chunk.data(), got);
  }
  result.failure = HttpFailure::None;
  return result;
}

HttpResult FetchFollowing(const std::string& url, const HttpOptions& options) {
  std::string address = url;
  for (int hop = 0;; ++hop) {
    std::string next;
    HttpResult result = FetchOnce(address, options, &next);
    if (result.failure != HttpFailure::Redirected || next.empty() || hop == kMaxRedirects) {
      if (!result.ok()) result.body.clear();
      return result;
    }
    address = next;
  }
}

// A fetch on a thread of its own, so that the caller can stop waiting at the deadline; the
// thread still ends by itself through the time-outs and the deadline checks between reads.
struct Job {
  std::string url;
  HttpOptions options;
  HttpResult result;
};

DWORD WINAPI RunJob(void* parameter) {
  std::unique_ptr<std::shared_ptr<Job>> job(static_cast<std::shared_ptr<Job>*>(parameter));
  try {
    (*job)->result = FetchFollowing((*job)->url, (*job)->options);
  } catch (...) {
    RecordCaught("HttpFetch thread");
    (*job)->result = Failed(HttpFailure::Unreachable);
  }
  return 0;
}

}  // namespace

HttpResult HttpFetch(const std::string& url, const HttpOptions& options) {
  try {
    if (options.deadline == 0) return FetchFollowing(url, options);
    if (Expired(options.deadline)) return Failed(HttpFailure::TimedOut);
    auto job = std::make_shared<Job>();
    job->url = url;
    job->options = options;
    auto* shared = new std::shared_ptr<Job>(job);
    Handle thread(CreateThread(nullptr, 0, RunJob, shared, 0, nullptr));
    if (!thread) {
      delete shared;
      return Failed(HttpFailure::Unreachable);
    }
    ULONGLONG now = GetTickCount64();
    DWORD wait = options.deadline > now ? static_cast<DWORD>(options.deadline - now) : 0;
    if (WaitForSingleObject(thread.get(), wait) != WAIT_OBJECT_0) return Failed(HttpFailure::TimedOut);
    return job->result;
  } catch (...) {
    RecordCaught("HttpFetch");
    return Failed(HttpFailure::Unreachable);
  }
}

std::string HttpGet(const std::string& url, size_t maxBody) {
  HttpOptions options;
  options.maxBody = maxBody;
  return HttpFetch(url, options).body;
}

}  // namespace tk
