#include "toolkit/net/signed_fetch.h"

#include "toolkit/net/crypto.h"

#include <wininet.h>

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
    file.error = body.error;
    return file;
  }
  options.maxBody = kSignatureFileLimit;
  HttpResult signature = HttpFetch(url + ".sig", options);
  if (!signature.ok() && signature.failure != HttpFailure::Status && signature.failure != HttpFailure::TooLarge) {
    file.failure = SignedFetchFailure::Unreachable;
    file.http = signature.failure;
    file.error = signature.error;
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

const char* ServerRefusal(const SignedFile& file) {
  if (file.failure != SignedFetchFailure::Unreachable) return nullptr;
  if (file.http == HttpFailure::Redirected) return "更新服务器把请求转到了另一个地址（另一服务器或未加密的连接），未采用";
  if (file.http != HttpFailure::Unreachable) return nullptr;
  switch (file.error) {
    case ERROR_INTERNET_SEC_CERT_CN_INVALID: return "更新服务器的证书不是为该服务器的名称签发的，连接被拒绝";
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID: return "更新服务器的证书已过期或尚未生效，连接被拒绝";
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_CERT_NO_REV:
      return "更新服务器的证书不受信任，连接被拒绝";
    default: return nullptr;
  }
}

}  // namespace tk
