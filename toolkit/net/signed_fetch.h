#pragma once
// Update files are trusted only with the maker's signature: FILE is fetched with FILE.sig
// beside it (toolkit/net/crypto.h gives the forms), and both within one deadline.
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/net/http.h"

namespace tk {

enum class SignedFetchFailure {
  None,
  NoKey,         // this build has no public key: nothing is trusted
  Unreachable,   // the file could not be fetched (HttpResult says why)
  BadSignature,  // the signature is missing, malformed or wrong
};

struct SignedFile {
  SignedFetchFailure failure = SignedFetchFailure::None;
  HttpFailure http = HttpFailure::None;  // the fetch's failure when Unreachable
  DWORD error = 0;                       // and its WinINet code (HttpResult::error)
  std::string bytes;                     // only when the signature is valid
  bool ok() const { return failure == SignedFetchFailure::None; }
};

// FILE at `url` and its signature at `url` + ".sig", both by `deadline` (GetTickCount64()).
// The signature covers `label` followed by the bytes (the label says what the file is, so
// that it cannot pass under another name); any one of `publicKeys` may have made it.
SignedFile FetchSignedFile(const std::string& url, const std::string& label, const std::vector<std::string>& publicKeys,
                           ULONGLONG deadline);

// Why the update server was not trusted, for the update log: its certificate was refused
// (another name, expired, an authority not trusted) or it sent the request to another
// origin, such as http:// from https://; null when the fetch failed otherwise or not at all.
const char* ServerRefusal(const SignedFile& file);

}  // namespace tk
