#pragma once
// Signs update files as the maker does, with the test key pairs this build tree made
// (REPLIQO_TEST_UPDATE_KEY, and REPLIQO_TEST_UPDATE_KEY2 for the key rotated to: private
// scalar ":" public X||Y, all hex), through BCrypt.
#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/update_rules.h"
#include "toolkit/net/crypto.h"

namespace testsign {

// Which of the test key pairs signs.
enum class Key { First, Second };

inline std::string KeyPart(bool publicPart, Key which = Key::First) {
  const char* value = std::getenv(which == Key::First ? "REPLIQO_TEST_UPDATE_KEY" : "REPLIQO_TEST_UPDATE_KEY2");
  std::string key = value ? value : "";
  size_t colon = key.find(':');
  if (colon == std::string::npos) return {};
  return publicPart ? key.substr(colon + 1) : key.substr(0, colon);
}

// The public key the test builds carry.
inline std::string PublicKey(Key which = Key::First) { return KeyPart(true, which); }

inline std::vector<unsigned char> Bytes(const std::string& hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The 128-hex-digit signature of the bytes by the key; empty when signing failed.
inline std::string SignWithKey(BCRYPT_KEY_HANDLE key, const std::string& data) {
  tk::Sha256 hash;
  hash.Add(data.data(), data.size());
  std::string digest = hash.FinishBytes();
  unsigned char rs[64];
  ULONG size = 0;
  if (digest.empty() || BCryptSignHash(key, nullptr, reinterpret_cast<PUCHAR>(&digest[0]), 32, rs, sizeof rs, &size,
                                       0) != 0 || size != 64)
    return {};
  return tk::HexOf(std::string(reinterpret_cast<char*>(rs), 64));
}

// The 128-hex-digit signature of the bytes; empty when signing failed.
inline std::string Sign(const std::string& data, Key which = Key::First) {
  std::vector<unsigned char> d = Bytes(KeyPart(false, which)), point = Bytes(KeyPart(true, which));
  if (d.size() != 32 || point.size() != 64) return {};
  std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB));
  auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  header->dwMagic = BCRYPT_ECDSA_PRIVATE_P256_MAGIC;
  header->cbKey = 32;
  blob.insert(blob.end(), point.begin(), point.end());
  blob.insert(blob.end(), d.begin(), d.end());
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  std::string signature;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) == 0 &&
      BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPRIVATE_BLOB, &key, blob.data(),
                          static_cast<ULONG>(blob.size()), 0) == 0)
    signature = SignWithKey(key, data);
  if (key) BCryptDestroyKey(key);
  if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  return signature;
}

// The signature of an update file as the maker signs it: its name's label, then its bytes.
inline std::string SignFile(const std::string& name, const std::string& bytes, Key which = Key::First) {
  return Sign(tk::SignedFileLabel(name) + bytes, which);
}

// A valid signature by a key made here and now, which no build carries.
inline std::string SignFileWithKeyNotBuiltIn(const std::string& name, const std::string& bytes) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  std::string signature;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) == 0 &&
      BCryptGenerateKeyPair(algorithm, &key, 256, 0) == 0 && BCryptFinalizeKeyPair(key, 0) == 0)
    signature = SignWithKey(key, tk::SignedFileLabel(name) + bytes);
  if (key) BCryptDestroyKey(key);
  if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  return signature;
}

}  // namespace testsign
