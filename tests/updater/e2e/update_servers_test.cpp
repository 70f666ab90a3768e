// The update end to end over https and from Debian's nginx: the same test builds of the
// program and of update.dll, pointed at https servers with certificates of a test authority
// (trusted only inside this test's Wine prefix) and at an nginx that serves the test
// server's document root.
#include <windows.h>
#include <wincrypt.h>
#include <wininet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "tests/support/http_fixture.h"
#include "tests/updater/e2e/update_fixture.h"
#include "protocol/update_files.h"
#include "updater/download/engine_binding.h"
#include "updater/flow/update_messages.h"
#include "updater/flow/updater_window.h"

namespace {

using namespace update_e2e;

// The test authority as a trusted root of this prefix only: Wine's crypt32 takes the roots
// of the machine's registry store (besides the host's own), where an entry is the
// certificate's serialized form under its SHA-1 thumbprint.
class TrustTestAuthority : public ::testing::Environment {
public:
  void SetUp() override {
    const std::string der = drv::ReadFileBytes(testhttp::Env("REPLIQO_TEST_CA"));
    ASSERT_FALSE(der.empty()) << "no test authority";
    PCCERT_CONTEXT cert = CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                       static_cast<DWORD>(der.size()));
    ASSERT_NE(cert, nullptr);
    BYTE thumb[20];
    DWORD thumbSize = sizeof thumb, blobSize = 0;
    ASSERT_TRUE(CertGetCertificateContextProperty(cert, CERT_SHA1_HASH_PROP_ID, thumb, &thumbSize));
    ASSERT_TRUE(CertSerializeCertificateStoreElement(cert, 0, nullptr, &blobSize));
    std::vector<BYTE> blob(blobSize);
    ASSERT_TRUE(CertSerializeCertificateStoreElement(cert, 0, blob.data(), &blobSize));
    CertFreeCertificateContext(cert);
    std::string key = "Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
    for (DWORD i = 0; i < thumbSize; ++i) {
      char hex[3];
      snprintf(hex, sizeof hex, "%02X", thumb[i]);
      key += hex;
    }
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    LONG r = RegSetValueExA(k, "Blob", 0, REG_BINARY, blob.data(), blobSize);
    RegCloseKey(k);
    ASSERT_EQ(r, ERROR_SUCCESS);
  }
};

[[maybe_unused]] ::testing::Environment* const trustTestAuthority =
    ::testing::AddGlobalTestEnvironment(new TrustTestAuthority);

std::string HttpsUrl(const std::string& path) { return "https://localhost:" + testhttp::Env("REPLIQO_HTTPS_PORT") + path; }

// Lines of a server's request log that contain the text.
size_t LoggedLines(const std::string& log, const std::string& part) {
  std::ifstream in(log, std::ios::binary);
  size_t count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(part) != std::string::npos;
  return count;
}

std::string HttpsLog() { return testhttp::Root() + "\\requests-https-localhost.log"; }

// Prompt, updater, download and installation, until the new release runs.
void InstallThrough(Server server, const std::string& what) {
  Session run(server, server);
  ASSERT_TRUE(run.ok);
  drv::MessageBoxInfo prompt = run.StartToPrompt();
  ASSERT_TRUE(prompt) << what << ": no prompt; " << UpdateLog(run.install);
  ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
  HWND updater = run.app.Wait(drv::Match().Prefix(kBaseTitle));
  ASSERT_NE(updater, nullptr);
  ASSERT_TRUE(run.app.WaitExit(kRunBound)) << what << ": " << QuickText(updater) << "\n" << UpdateLog(run.install);
  EXPECT_EQ(run.install.Read("served\\new.txt"), what);
  EXPECT_EQ(run.install.Read("Repliqo.exe"), NewRelease());
  EXPECT_NE(run.WaitRestartedMainWindow(), nullptr) << "the new release is not running";
}

// ---- https ------------------------------------------------------------------------------

TEST(Https, CheckAndDownloadOverTls) {
  const std::string package = PackageBytes({{"served/new.txt", "over tls"}, {"Repliqo.exe", NewRelease()}});
  ASSERT_TRUE(testhttp::PutFile(Packages("https/pkg.zip"), package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), HttpsUrl("/" + Packages("https/pkg.zip"))}),
          "说明");
  const size_t manifestBefore = LoggedLines(HttpsLog(), "/" + ServerFolder() + "date.txt");
  const size_t packageBefore = LoggedLines(HttpsLog(), "/" + Packages("https/pkg.zip"));
  InstallThrough(Server::Https, "over tls");
  EXPECT_GT(LoggedLines(HttpsLog(), "/" + ServerFolder() + "date.txt"), manifestBefore) << "the check was not over https";
  EXPECT_GT(LoggedLines(HttpsLog(), "/" + Packages("https/pkg.zip")), packageBefore) << "the download was not over https";
}

// A server that is not the one its address names is refused and told: the program's check
// writes why to the update log; the updater's download says why in its footer.
TEST(Https, UntrustedServersAreRefusedAndTold) {
  const std::string package = PackageBytes({{"refused/new.txt", "refused"}});
  ASSERT_TRUE(testhttp::PutFile(Packages("https-refused/pkg.zip"), package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), HttpsUrl("/" + Packages("https-refused/pkg.zip"))}),
          "说明");
  struct Case {
    const char* what;
    Server server;
    const char* logged;
  };
  // Wine takes a certificate whose only name is 127.0.0.1 as not matching the address
  // 127.0.0.1 (Windows matches the IP entry): these servers are reached as localhost.
  const Case cases[] = {
      {"certificate for another name", Server::HttpsOtherName, "证书不是为该服务器的名称签发的"},
      {"expired certificate", Server::HttpsExpired, "证书已过期"},
      {"certificate of no trusted authority", Server::HttpsUntrusted, "证书不受信任"},
      {"https redirected to http", Server::HttpsToHttp, "未加密的连接"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session run(c.server, c.server);
    ASSERT_TRUE(run.ok);
    ASSERT_TRUE(run.app.Start(run.install));
    HWND main = run.app.WaitMainWindow(drv::kMainCaptionPrefix, kStartBound);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(drv::WaitUntil([&] { return UpdateLog(run.install).find(c.logged) != std::string::npos; }, kStartBound))
        << UpdateLog(run.install);
    ASSERT_TRUE(drv::Settle(main));
    EXPECT_FALSE(run.app.FindMessageBox()) << "an update was offered";
    EXPECT_TRUE(run.app.Running());
    EXPECT_FALSE(run.install.Exists("refused"));
  }

  // The manifest comes over https, the package's address sends the download on to http.
  const std::string downgrade = "/elsewhere/302/127.0.0.1:" + testhttp::Port() + "/" + Packages("https-refused/pkg.zip");
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), HttpsUrl(downgrade)}), "说明");
  Session run(Server::Https, Server::Https);
  HWND updater = run.AcceptUpdate();
  ASSERT_NE(updater, nullptr);
  const std::string cancelled = std::string(kBaseTitle) + kCancelled;
  ASSERT_TRUE(WaitCaption(updater, cancelled)) << QuickText(updater);
  ASSERT_TRUE(drv::Settle(updater));
  EXPECT_EQ(drv::Text(drv::Control(updater, updater::kFooterLabel)),
            updater::DownloadFailureText(ERROR_HTTP_REDIRECT_FAILED));
  EXPECT_FALSE(run.install.Exists("refused"));
}

// ---- nginx ------------------------------------------------------------------------------

std::string NginxUrl(const std::string& path) { return "http://127.0.0.1:" + testhttp::Env("REPLIQO_NGINX_PORT") + path; }

// The access log's status of the last request that contains the text ("" when none).
std::string NginxStatus(const std::string& part, size_t* count = nullptr) {
  std::ifstream in(testhttp::Env("REPLIQO_NGINX_LOG"), std::ios::binary);
  std::string status;
  size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(part);
    if (at == std::string::npos) continue;
    ++n;
    size_t quote = line.find("\" ", at);
    if (quote != std::string::npos) status = line.substr(quote + 2, 3);
  }
  if (count) *count = n;
  return status;
}

#define SKIP_WITHOUT_NGINX()                                                                                   \
  if (testhttp::Env("REPLIQO_NGINX_PORT").empty())                                                             \
  GTEST_SKIP() << "nginx is not installed (Debian's nginx-light; scripts/setup.sh installs it)"

// The whole cycle from nginx; the notes missing (404) show no notes and still offer the update.
TEST(Nginx, FullCycle) {
  SKIP_WITHOUT_NGINX();
  const std::string package = PackageBytes({{"served/new.txt", "from nginx"}, {"Repliqo.exe", NewRelease()}});
  ASSERT_TRUE(testhttp::PutFile(Packages("nginx/pkg.zip"), package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), NginxUrl("/" + Packages("nginx/pkg.zip"))}),
          "说明");
  InstallThrough(Server::Nginx, "from nginx");
  EXPECT_EQ(NginxStatus("/" + ServerFolder() + "date.txt.sig"), "200");
  EXPECT_EQ(NginxStatus("/" + Packages("nginx/pkg.zip")), "200");

  // Notes gone from the server: nginx answers 404, the prompt comes without them.
  const std::string notesName = ServerFile("update.txt");
  ASSERT_TRUE(DeleteFileA(notesName.c_str()));
  Session run(Server::Nginx, Server::Nginx);
  drv::MessageBoxInfo prompt = run.StartToPrompt();
  ASSERT_TRUE(prompt) << UpdateLog(run.install);
  EXPECT_EQ(prompt.text.find("说明"), std::string::npos) << prompt.text;
  EXPECT_EQ(NginxStatus("/" + ServerFolder() + "update.txt "), "404");
  ASSERT_TRUE(drv::Answer(prompt.box, IDNO));
  EXPECT_TRUE(run.app.WaitExit());
}

// A download cut half way is resumed from nginx at the next start: a ranged request that
// nginx answers 206, and the package installs whole.
TEST(Nginx, ResumesAfterACutConnection) {
  SKIP_WITHOUT_NGINX();
  const std::string package =
      PackageBytes({{"served/new.txt", "resumed from nginx"}, {"padding.bin", testhttp::Pattern(200000, 5)},
                    {"Repliqo.exe", NewRelease()}});
  ASSERT_TRUE(testhttp::PutFile(Packages("nginx-resume/pkg.zip"), package));
  const std::string path = "/drop/" + std::to_string(package.size() / 2) + "/" + Packages("nginx-resume/pkg.zip");
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), NginxUrl(path)}), "说明");
  Session run(Server::Nginx, Server::Nginx);
  {
    HWND updater = run.AcceptUpdate();
    ASSERT_NE(updater, nullptr);
    ASSERT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + kCancelled)) << QuickText(updater);
    run.app.Kill();
    ASSERT_TRUE(run.app.WaitExit());
  }
  ASSERT_TRUE(run.install.Exists(Downloaded(NginxUrl(path)) + tk::kPartialSuffix));
  size_t before = 0;
  NginxStatus(path, &before);
  drv::App again;
  ASSERT_TRUE(again.Start(run.install));
  drv::MessageBoxInfo prompt = again.WaitMessageBox();
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
  HWND updater = again.Wait(drv::Match().Prefix(kBaseTitle));
  ASSERT_NE(updater, nullptr);
  ASSERT_TRUE(again.WaitExit(kRunBound)) << QuickText(updater) << "\n" << UpdateLog(run.install);
  EXPECT_EQ(run.install.Read("served\\new.txt"), "resumed from nginx");
  size_t after = 0;
  EXPECT_EQ(NginxStatus(path, &after), "206") << "the download was not resumed";
  EXPECT_EQ(after, before + 1);
  EXPECT_NE(run.WaitRestartedMainWindow(), nullptr) << "the new release is not running";
}

}  // namespace
