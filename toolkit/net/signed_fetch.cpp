#include "toolkit/net/signed_fetch.h"

#include "toolkit/net/crypto.h"

namespace tk {
namespace {
// A signature file is 128 hex digits and perhaps a line end.
constexpr size_t kSignatureFileLimit = 256;
}  // namespace

SignedFile FetchSignedFile(const std::string& url, const std::string& label, const std::vector<std::string>& publicKeys,
                           ULONGLONG deadline) {
  SignedFile file;
  if (publicKeys.empty()) {
    file.failure = SignedFetchFailure::NoKey;
    return file;
  }
  HttpOptions options;
  options.deadline = deadline;
  HttpResult body = HttpFetch(url, options);
  if (!body.ok()) {
    file.failure = SignedFetchFailure::Unreachable;
    file.http = body.failure;
    return file;
  }
  options.maxBody = kSignatureFileLimit;
  HttpResult signature = HttpFetch(url + ".sig", options);
  if (!signature.ok() && signature.failure != HttpFailure::Status && signature.failure != HttpFailure::TooLarge) {
    file.failure = SignedFetchFailure::Unreachable;
    file.http = signature.failure;
    return file;
  }
  // A signature that is not served, or not one, is as bad as a wrong one.
  bool valid = false;
  if (signature.ok()) {
    const std::string covered = label + body.body;
    for (const std::string& key : publicKeys) valid = valid || VerifySignature(covered, signature.body, key);
  }
  if (!valid) {
    file.failure = SignedFetchFailure::BadSignature;
    return file;
  }
  file.bytes = std::move(body.body);
  return file;
}

}  // namespace tk
