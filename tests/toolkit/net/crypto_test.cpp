// Signature checks of the update files against signatures made by openssl at build time
// (scripts/sign-update) and by the system's own signer.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "protocol/update_rules.h"
#include "tests/support/update_signing.h"
#include "toolkit/net/crypto.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "tests/support/wide_path.h"

using testsupport::W;

namespace {

std::string Fixture(const char* suffix) {
  const char* path = std::getenv("REPLIQO_SIGNED_FIXTURE");
  return tk::ReadWholeFile(W(std::string(path ? path : "") + suffix));
}

TEST(Signature, OpensslSignatureVerifies) {
  const std::string data = Fixture(""), signature = Fixture(".sig"), key = testsign::PublicKey();
  ASSERT_FALSE(data.empty());
  ASSERT_EQ(signature.size(), 128u);
  ASSERT_EQ(key.size(), 128u);
  // scripts/sign-update signs the file's name with its bytes.
  const std::string covered = tk::SignedFileLabel("date.txt") + data;
  EXPECT_TRUE(tk::VerifySignature(covered, signature, key));
  EXPECT_TRUE(tk::VerifySignature(covered, signature + "\r\n", key)) << "a line end after the digits";
  EXPECT_TRUE(tk::VerifySignature(covered, signature + "\n", key));
  EXPECT_FALSE(tk::VerifySignature(data, signature, key)) << "the bytes alone";
  EXPECT_FALSE(tk::VerifySignature(tk::SignedFileLabel("update.txt") + data, signature, key)) << "under another name";
}

TEST(Signature, AnythingElseFails) {
  const std::string data = tk::SignedFileLabel("date.txt") + Fixture(""), signature = Fixture(".sig"),
                    key = testsign::PublicKey();
  ASSERT_EQ(signature.size(), 128u);
  std::string flippedData = data;
  flippedData[3] ^= 1;
  std::string flippedSignature = signature;
  flippedSignature[100] = flippedSignature[100] == '0' ? '1' : '0';
  std::string upperCase = signature;  // hex case does not matter, but a changed digit does
  for (char& c : upperCase) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  std::string otherKey = key;
  otherKey[0] = otherKey[0] == '0' ? '1' : '0';  // no longer a point of the curve, or another one
  struct Case {
    const char* what;
    std::string data, signature, key;
    bool valid;
  };
  const Case cases[] = {
      {"upper-case digits", data, upperCase, key, true},
      {"changed data", flippedData, signature, key, false},
      {"data with a byte more", data + " ", signature, key, false},
      {"changed signature", data, flippedSignature, key, false},
      {"truncated signature", data, signature.substr(0, 127), key, false},
      {"signature with a digit more", data, signature + "0", key, false},
      {"non-hex digit", data, signature.substr(0, 127) + "g", key, false},
      {"empty signature", data, "", key, false},
      {"two line ends", data, signature + "\n\n", key, false},
      {"blank before", data, " " + signature, key, false},
      {"zero signature", data, std::string(128, '0'), key, false},
      {"other key", data, signature, otherKey, false},
      {"empty key", data, signature, "", false},
      {"short key", data, signature, key.substr(2), false},
  };
  for (const Case& c : cases) EXPECT_EQ(tk::VerifySignature(c.data, c.signature, c.key), c.valid) << c.what;
}

// What `sign-update publish` writes: every field of the manifest, bound to the package and
// the notes, both files signed under their own names.
TEST(Signature, PublishedUpdateFolderHoldsEverything) {
  const char* folder = std::getenv("REPLIQO_PUBLISHED_FIXTURE");
  ASSERT_NE(folder, nullptr);
  auto read = [&](const std::string& name) { return tk::ReadWholeFile(tk::WideFrom936(std::string(folder) + "\\" + name)); };
  const std::string manifest = read("date.txt"), notes = read("update.txt"), package = read("dl\\pkg.zip");
  const std::string key = testsign::PublicKey();
  ASSERT_FALSE(package.empty());
  EXPECT_EQ(notes, "1.2: faster saves");
  EXPECT_TRUE(tk::VerifySignature(tk::SignedFileLabel("date.txt") + manifest, read("date.txt.sig"), key));
  EXPECT_TRUE(tk::VerifySignature(tk::SignedFileLabel("update.txt") + notes, read("update.txt.sig"), key));
  EXPECT_FALSE(tk::VerifySignature(tk::SignedFileLabel("update.txt") + manifest, read("date.txt.sig"), key));
  auto digest = [](const std::string& bytes) {
    tk::Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    return hash.FinishHex();
  };
  EXPECT_EQ(manifest, "/oldversion=1.1/newversion=1.2/Popup=no/Url=none/Notice=/Sha256=" + digest(package) +
                          "/Size=" + std::to_string(package.size()) + "/Unpacked=3345/Notes=" + digest(notes) +
                          "/Expires=2031-05-06 07:08/Upurl=dl/pkg.zip///");
}

TEST(Signature, TestSignerAgreesWithTheCheck) {
  // The end-to-end tests sign their manifests through this signer.
  const std::string text = "/oldversion=1.0/newversion=9.0/";
  std::string signature = testsign::Sign(text);
  ASSERT_EQ(signature.size(), 128u);
  EXPECT_TRUE(tk::VerifySignature(text, signature, testsign::PublicKey()));
  EXPECT_FALSE(tk::VerifySignature(text + "x", signature, testsign::PublicKey()));
}

}  // namespace
