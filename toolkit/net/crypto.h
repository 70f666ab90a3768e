#pragma once
// SHA-256 digests and ECDSA P-256 signature checks through the system's own BCrypt. Shared by
// the program's update check and the updater, which trust update files only once signed.
#include <windows.h>
#include <bcrypt.h>

#include <cstddef>
#include <string>

#include "toolkit/net/net_libraries.h"

namespace tk {

// True for exactly `digits` hexadecimal digits (either case) and nothing else.
bool IsHexDigits(const std::string& text, size_t digits);

// A running SHA-256 digest. A failure at any step (no provider) makes Finish give "".
class Sha256 {
public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const void* data, size_t size);
  // The 32-byte digest as raw bytes; empty after a failure.
  std::string FinishBytes();
  // The digest as 64 lower-case hex digits; empty after a failure.
  std::string FinishHex();

private:
  BCryptAlgorithm algorithm_;
  BCryptHash hash_;
  bool failed_ = false;
};

// The lower-case hex form of the bytes.
std::string HexOf(const std::string& bytes);

// Key and signature forms of the update files:
//   public key: X||Y of a P-256 point, 128 hex digits;
//   signature: r||s of an ECDSA signature over the SHA-256 of the bytes, 128 hex digits,
//              optionally followed by one line end (as editors save it).
constexpr size_t kPublicKeyDigits = 128;
constexpr size_t kSignatureDigits = 128;

// True when `signatureText` is a valid signature of `data` under `publicKeyHex`. A
// malformed key or signature is simply not valid.
bool VerifySignature(const std::string& data, const std::string& signatureText, const std::string& publicKeyHex);

}  // namespace tk
