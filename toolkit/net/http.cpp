#include "toolkit/net/http.h"

#include <wininet.h>

#include <cwchar>
#include <memory>
#include <vector>

#include "toolkit/base/caught.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"
#include "toolkit/net/request.h"

namespace tk {
namespace {

// Both limits apply to each step, so one fetch of a dead server ends within about this long.
RequestSettings FetchSettings() {
  RequestSettings settings;
  settings.agent = L"Repliqo";
  settings.connectMs = FetchStepTimeoutMs();
  settings.receiveMs = FetchStepTimeoutMs();
  return settings;
}

HttpResult Failed(HttpFailure failure) {
  HttpResult result;
  result.failure = failure;
  return result;
}

bool Expired(ULONGLONG deadline) { return deadline != 0 && GetTickCount64() >= deadline; }

// A header value from the caller: no line break may end the header early and add others.
bool SafeHeaderValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// The address's body, its redirects followed within its origin (toolkit/net/request.h).
HttpResult FetchFollowing(const std::string& url, const HttpOptions& options) {
  HttpResult result;
  HttpRequest request;
  std::string headers;
  if (!options.ifNoneMatch.empty() && SafeHeaderValue(options.ifNoneMatch))
    headers += "If-None-Match: " + options.ifNoneMatch + "\r\n";
  if (!options.ifModifiedSince.empty() && SafeHeaderValue(options.ifModifiedSince))
    headers += "If-Modified-Since: " + options.ifModifiedSince + "\r\n";
  switch (request.Send(url, WideFrom936(headers), FetchSettings())) {
    case RequestFailure::None: break;
    case RequestFailure::BadAddress: return Failed(HttpFailure::BadAddress);
    case RequestFailure::Redirected: return Failed(HttpFailure::Redirected);
    case RequestFailure::Unreachable:
      result = Failed(HttpFailure::Unreachable);
      result.error = request.error();
      return result;
  }
  result.status = request.status();
  result.etag = To936(request.Header(HTTP_QUERY_ETAG));
  result.lastModified = To936(request.Header(HTTP_QUERY_LAST_MODIFIED));
  if (result.status == 304) return result;  // the caller's copy is current: no body
  result.failure = HttpFailure::Unreachable;
  if (result.status >= 400) {
    result.failure = HttpFailure::Status;
    return result;
  }
  // A body announced larger than the limit is not read at all.
  std::wstring length = request.Header(HTTP_QUERY_CONTENT_LENGTH);
  if (!length.empty() && std::wcstoull(length.c_str(), nullptr, 10) > options.maxBody) {
    result.failure = HttpFailure::TooLarge;
    return result;
  }
  // Read what has arrived, piece by piece, so that a trickling server cannot hold the fetch
  // beyond its deadline.
  std::vector<char> chunk(1 << 16);
  for (;;) {
    if (Expired(options.deadline)) {
      result.failure = HttpFailure::TimedOut;
      result.body.clear();
      return result;
    }
    DWORD available = 0;
    if (!wininet::InternetQueryDataAvailable(request.handle(), &available, 0, 0)) {
      result.body.clear();
      return result;
    }
    if (available == 0) break;
    DWORD got = 0;
    DWORD wanted = available < chunk.size() ? available : static_cast<DWORD>(chunk.size());
    if (!wininet::InternetReadFile(request.handle(), chunk.data(), wanted, &got)) {
      result.body.clear();
      return result;
    }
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
