#pragma once
// HTTP fetch into memory through WinINet.
#include <windows.h>

#include <cstddef>
#include <string>

namespace tk {

// Largest body HttpGet accepts.
constexpr size_t kHttpBodyLimit = 1u << 20;

// How long connecting, and each read, of a fetch may take. Defined in fetch_bounds.cpp alone,
// so that a test program can link a shorter bound in its place.
DWORD FetchStepTimeoutMs();

enum class HttpFailure {
  None,
  BadAddress,   // not an http:// or https:// address with a host
  Unreachable,  // no connection, no answer, or the connection broke
  Status,       // an HTTP status of 400 or more (HttpResult::status)
  TooLarge,     // the body is larger than the limit
  Redirected,   // a redirect to another origin (scheme, host, port), or too many
  TimedOut,     // the deadline passed
};

struct HttpResult {
  HttpFailure failure = HttpFailure::None;
  DWORD status = 0;
  DWORD error = 0;  // the WinINet or Win32 code of an Unreachable fetch (a refused certificate, say)
  std::string body;
  // The answer's validators (ETag, Last-Modified headers as sent), for a conditional request later.
  std::string etag, lastModified;
  bool ok() const { return failure == HttpFailure::None; }
  // A conditional request answered 304: the copy the validators came from is still current.
  bool NotModified() const { return ok() && status == 304; }
};

struct HttpOptions {
  size_t maxBody = kHttpBodyLimit;
  // GetTickCount64() value by which the fetch has ended whatever the server does; 0: only
  // the per-step time-outs bound it.
  ULONGLONG deadline = 0;
  // Validators of a copy the caller holds: sent as If-None-Match and If-Modified-Since, so
  // that an unchanged resource is answered 304 without a body (HttpResult::NotModified).
  std::string ifNoneMatch, ifModifiedSince;
};

// A GET of an http:// or https:// address, never served from or written to the cache.
// Redirects are followed only within the address's own origin. An unreachable or silent
// server gives up after a few seconds; with a deadline the call returns by then at the latest.
HttpResult HttpFetch(const std::string& url, const HttpOptions& options = {});

// The body of HttpFetch; empty on any failure.
std::string HttpGet(const std::string& url, size_t maxBody = kHttpBodyLimit);

}  // namespace tk
