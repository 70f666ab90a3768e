#include "toolkit/net/crypto.h"

#include <vector>

namespace tk {
namespace {

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of exactly `digits` hex digits, or false.
bool BytesOfHex(const std::string& hex, size_t digits, std::vector<unsigned char>* out) {
  if (!IsHexDigits(hex, digits)) return false;
  out->resize(digits / 2);
  for (size_t i = 0; i < out->size(); ++i)
    (*out)[i] = static_cast<unsigned char>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
  return true;
}

void DestroyKey(BCRYPT_KEY_HANDLE h) { bcrypt::BCryptDestroyKey(h); }
using KeyHandle = UniqueHandle<NullAbsentTraits<BCRYPT_KEY_HANDLE, DestroyKey>>;

}  // namespace

bool IsHexDigits(const std::string& text, size_t digits) {
  if (text.size() != digits) return false;
  for (unsigned char c : text)
    if (HexValue(c) < 0) return false;
  return true;
}

std::string HexOf(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

Sha256::Sha256() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  failed_ = bcrypt::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0;
  algorithm_.reset(failed_ ? nullptr : algorithm);
  failed_ = failed_ || bcrypt::BCryptCreateHash(algorithm_.get(), &hash, nullptr, 0, nullptr, 0, 0) != 0;
  hash_.reset(failed_ ? nullptr : hash);
}

void Sha256::Add(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (!failed_ && size > 0) {
    ULONG piece = static_cast<ULONG>(size > (1u << 30) ? (1u << 30) : size);
    failed_ = bcrypt::BCryptHashData(hash_.get(), const_cast<PUCHAR>(p), piece, 0) != 0;
    p += piece;
    size -= piece;
  }
}

std::string Sha256::FinishBytes() {
  unsigned char digest[32];
  if (failed_ || bcrypt::BCryptFinishHash(hash_.get(), digest, sizeof digest, 0) != 0) return {};
  failed_ = true;  // a finished hash takes no more data
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string Sha256::FinishHex() { return HexOf(FinishBytes()); }

bool VerifySignature(const std::string& data, const std::string& signatureText, const std::string& publicKeyHex) {
  std::string signatureHex = signatureText;
  if (signatureHex.size() > 0 && signatureHex.back() == '\n') signatureHex.pop_back();
  if (signatureHex.size() > 0 && signatureHex.back() == '\r') signatureHex.pop_back();
  std::vector<unsigned char> point, signature;
  if (!BytesOfHex(publicKeyHex, kPublicKeyDigits, &point) || !BytesOfHex(signatureHex, kSignatureDigits, &signature))
    return false;

  Sha256 hash;
  hash.Add(data.data(), data.size());
  std::string digest = hash.FinishBytes();
  if (digest.empty()) return false;

  BCryptAlgorithm algorithm;
  {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (bcrypt::BCryptOpenAlgorithmProvider(&h, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) return false;
    algorithm.reset(h);
  }
  std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB) + point.size());
  auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  header->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  header->cbKey = static_cast<ULONG>(point.size() / 2);
  std::copy(point.begin(), point.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
  KeyHandle key;
  {
    BCRYPT_KEY_HANDLE h = nullptr;
    // A point that is not on the curve is refused here.
    if (bcrypt::BCryptImportKeyPair(algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &h, blob.data(),
                            static_cast<ULONG>(blob.size()), 0) != 0)
      return false;
    key.reset(h);
  }
  return bcrypt::BCryptVerifySignature(key.get(), nullptr, reinterpret_cast<PUCHAR>(&digest[0]),
                               static_cast<ULONG>(digest.size()), signature.data(),
                               static_cast<ULONG>(signature.size()), 0) == 0;
}

}  // namespace tk
