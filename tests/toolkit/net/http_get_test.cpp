#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/support/http_fixture.h"
#include "protocol/update_rules.h"
#include "tests/support/update_signing.h"
#include "toolkit/base/files.h"
#include "toolkit/net/http.h"
#include "toolkit/net/signed_fetch.h"

namespace {

// Generous: only a fetch without working time-outs takes this long.
const ULONGLONG kHangBoundMs = 20000;

class HttpGetTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  void SetUp() override { ASSERT_FALSE(testhttp::Port().empty()); }
  static std::string Url(const std::string& path) { return testhttp::Url("/" + path); }
  static void Serve(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(testhttp::PutFile("http_get/" + name, bytes));
  }
};

// A listener on a free loopback port; it never accepts, so a client's request goes unanswered.
class SilentListener {
public:
  SilentListener() {
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(socket_, 4);
    int size = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { Close(); }
  void Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  int port() const { return port_; }

private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

TEST_F(HttpGetTest, BodyBytesAsServed) {
  std::string bytes("date\0\xC4\xE3\r\n/oldversion=1.0/", 22);
  Serve("hello.bin", bytes);
  EXPECT_EQ(tk::HttpGet(Url("http_get/hello.bin")), bytes);
  EXPECT_EQ(tk::HttpGet(Url("redirect/302/http_get/hello.bin")), bytes);
  Serve("empty.txt", "");
  EXPECT_EQ(tk::HttpGet(Url("http_get/empty.txt")), "");
  // The query reaches the server.
  EXPECT_NE(tk::HttpGet(Url("headers?probe=1")).find("GET /headers?probe=1"), std::string::npos);
}

TEST_F(HttpGetTest, NeverServedFromCache) {
  Serve("fresh.txt", "first");
  EXPECT_EQ(tk::HttpGet(Url("http_get/fresh.txt")), "first");
  Serve("fresh.txt", "second");
  EXPECT_EQ(tk::HttpGet(Url("http_get/fresh.txt")), "second");
}

TEST_F(HttpGetTest, ErrorStatusGivesNothing) {
  for (const char* path : {"http_get/missing.txt", "status/400", "status/403", "status/404", "status/500", "status/503"})
    EXPECT_EQ(tk::HttpGet(Url(path)), "") << path;
}

TEST_F(HttpGetTest, BodyLimit) {
  std::string limit(tk::kHttpBodyLimit, 'x');
  Serve("limit.bin", limit);
  Serve("over.bin", limit + "y");
  EXPECT_TRUE(tk::HttpGet(Url("http_get/limit.bin")) == limit);
  EXPECT_EQ(tk::HttpGet(Url("http_get/over.bin")).size(), 0u);
  // A bigger cap takes the larger body.
  EXPECT_EQ(tk::HttpGet(Url("http_get/over.bin"), 2 * tk::kHttpBodyLimit).size(), limit.size() + 1);
  Serve("ten.txt", "0123456789");
  EXPECT_EQ(tk::HttpGet(Url("http_get/ten.txt"), 10), "0123456789");
  EXPECT_EQ(tk::HttpGet(Url("http_get/ten.txt"), 9), "");
}

TEST_F(HttpGetTest, UnusableAddressesGiveNothing) {
  for (const char* url : {"", "not an address", "ftp://127.0.0.1/x", "http://", "file:///C:/windows/win.ini"})
    EXPECT_EQ(tk::HttpGet(url), "") << url;
}

TEST_F(HttpGetTest, DeadServersGiveUpInTime) {
  SilentListener closed;
  int closedPort = closed.port();
  closed.Close();
  SilentListener silent;
  Serve("late.txt", "late");
  const std::string cases[] = {
      "http://127.0.0.1:" + std::to_string(closedPort) + "/date.txt",  // nothing listens
      "http://127.0.0.1:" + std::to_string(silent.port()) + "/date.txt",  // never answers
      Url("stall/60/http_get/late.txt"),  // headers, then silence
      "http://no-such-host.invalid/date.txt",
  };
  for (const std::string& url : cases) {
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(tk::HttpGet(url), "") << url;
    EXPECT_LT(GetTickCount64() - start, kHangBoundMs) << url;
  }
}

// Redirects are taken only to the address's own origin; any other target is refused unfetched.
TEST_F(HttpGetTest, RedirectsStayWithinTheOrigin) {
  Serve("moved.txt", "moved");
  struct Case {
    std::string path;
    tk::HttpFailure failure;
  };
  const Case cases[] = {
      {"redirect/301/http_get/moved.txt", tk::HttpFailure::None},
      {"redirect/307/redirect/308/http_get/moved.txt", tk::HttpFailure::None},
      {"elsewhere/302/127.0.0.1:" + testhttp::Port() + "/http_get/moved.txt", tk::HttpFailure::None},  // the same origin spelled out
      {"elsewhere/302/localhost:" + testhttp::Port() + "/http_get/moved.txt", tk::HttpFailure::Redirected},  // another host name
      {"elsewhere/302/127.0.0.1:1/http_get/moved.txt", tk::HttpFailure::Redirected},  // another port
      {"elsewhere/302/u@127.0.0.1:" + testhttp::Port() + "/http_get/moved.txt", tk::HttpFailure::Redirected},
      {"redirect/302/redirect/302/redirect/302/redirect/302/redirect/302/redirect/302/http_get/moved.txt",
       tk::HttpFailure::Redirected},  // too many
  };
  for (const Case& c : cases) {
    tk::HttpResult r = tk::HttpFetch(Url(c.path));
    EXPECT_EQ(r.failure, c.failure) << c.path;
    EXPECT_EQ(r.body, c.failure == tk::HttpFailure::None ? "moved" : "") << c.path;
  }
  EXPECT_EQ(tk::HttpFetch(Url("status/404")).failure, tk::HttpFailure::Status);
  EXPECT_EQ(tk::HttpFetch(Url("status/404")).status, 404u);
}

// With a deadline the fetch ends by then whatever the server does: silent, answering one byte
// every few seconds, or sending a body too large to take.
TEST_F(HttpGetTest, DeadlineHoldsAgainstSlowServers) {
  Serve("trickled.txt", std::string(200, 't'));
  Serve("huge.bin", std::string(8u << 20, 'h'));
  SilentListener silent;
  // Shorter than a step's bound, so that the deadline is what ends each fetch.
  const DWORD kDeadlineMs = TEST_FETCH_STEP_TIMEOUT_MS / 2;
  struct Case {
    std::string url;
    tk::HttpFailure failure;
  };
  const Case cases[] = {
      {Url("trickle/1/http_get/trickled.txt"), tk::HttpFailure::TimedOut},
      {Url("hang/60/http_get/trickled.txt"), tk::HttpFailure::TimedOut},
      {Url("stall/60/http_get/trickled.txt"), tk::HttpFailure::TimedOut},
      {"http://127.0.0.1:" + std::to_string(silent.port()) + "/date.txt", tk::HttpFailure::TimedOut},
      {Url("slow/100000/http_get/huge.bin"), tk::HttpFailure::TooLarge},
  };
  for (const Case& c : cases) {
    ULONGLONG start = GetTickCount64();
    tk::HttpOptions options;
    options.deadline = start + kDeadlineMs;
    tk::HttpResult r = tk::HttpFetch(c.url, options);
    ULONGLONG took = GetTickCount64() - start;
    EXPECT_EQ(r.failure, c.failure) << c.url;
    EXPECT_TRUE(r.body.empty()) << c.url;
    EXPECT_LE(took, kDeadlineMs + 500) << c.url;
  }
  // A deadline that leaves time enough changes nothing.
  tk::HttpOptions options;
  options.deadline = GetTickCount64() + 10000;
  EXPECT_EQ(tk::HttpFetch(Url("http_get/trickled.txt"), options).body, std::string(200, 't'));
}

// A file counts as fetched only with a valid signature beside it, and the pair keeps to one
// deadline.
TEST_F(HttpGetTest, SignedFilesOnlyWithTheirSignature) {
  const std::string text = "/oldversion=1.1/newversion=1.2/", key = testsign::PublicKey();
  const std::string second = testsign::PublicKey(testsign::Key::Second);
  const std::string label = tk::SignedFileLabel("date.txt");
  const std::string signature = testsign::SignFile("date.txt", text);
  ASSERT_EQ(signature.size(), 128u);
  ASSERT_EQ(second.size(), 128u);
  Serve("signed.txt", text);
  Serve("signed.txt.sig", signature);
  Serve("second.txt", text);
  Serve("second.txt.sig", testsign::SignFile("date.txt", text, testsign::Key::Second));
  Serve("renamed.txt", text);
  Serve("renamed.txt.sig", testsign::SignFile("update.txt", text));
  Serve("bare.txt", text);
  Serve("bare.txt.sig", testsign::Sign(text));
  Serve("unsigned.txt", text);
  Serve("wrong.txt", text + " ");
  Serve("wrong.txt.sig", signature);
  Serve("short.txt", text);
  Serve("short.txt.sig", signature.substr(0, 127));
  Serve("huge.txt", text);
  Serve("huge.txt.sig", signature + std::string(1000, '0'));
  using Keys = std::vector<std::string>;
  struct Case {
    std::string path;
    Keys keys;
    tk::SignedFetchFailure failure;
  };
  const Case cases[] = {
      {"http_get/signed.txt", {key}, tk::SignedFetchFailure::None},
      // Any built-in key may have signed: the maker can rotate to a new one.
      {"http_get/signed.txt", {second, key}, tk::SignedFetchFailure::None},
      {"http_get/second.txt", {key, second}, tk::SignedFetchFailure::None},
      {"http_get/second.txt", {key}, tk::SignedFetchFailure::BadSignature},
      // Signed as another file, or as bare bytes: it does not pass as this one.
      {"http_get/renamed.txt", {key}, tk::SignedFetchFailure::BadSignature},
      {"http_get/bare.txt", {key}, tk::SignedFetchFailure::BadSignature},
      {"http_get/unsigned.txt", {key}, tk::SignedFetchFailure::BadSignature},
      {"http_get/wrong.txt", {key}, tk::SignedFetchFailure::BadSignature},
      {"http_get/short.txt", {key}, tk::SignedFetchFailure::BadSignature},
      {"http_get/huge.txt", {key}, tk::SignedFetchFailure::BadSignature},
      {"http_get/missing.txt", {key}, tk::SignedFetchFailure::Unreachable},
      {"http_get/signed.txt", {}, tk::SignedFetchFailure::NoKey},
  };
  for (const Case& c : cases) {
    tk::SignedFile file = tk::FetchSignedFile(Url(c.path), label, c.keys, GetTickCount64() + 10000);
    EXPECT_EQ(file.failure, c.failure) << c.path << " with " << c.keys.size() << " keys";
    EXPECT_EQ(file.bytes, c.failure == tk::SignedFetchFailure::None ? text : "") << c.path;
  }
  // The signature of a trickled file is not waited for past the deadline (the whole trickle
  // would take 20 s; the bound leaves room for a loaded machine, not for another byte's wait).
  Serve("slow.txt", std::string(20, 's'));
  ULONGLONG start = GetTickCount64();
  tk::SignedFile slow = tk::FetchSignedFile(Url("trickle/1/http_get/slow.txt"), label, {key}, start + 3000);
  EXPECT_EQ(slow.failure, tk::SignedFetchFailure::Unreachable);
  EXPECT_EQ(slow.http, tk::HttpFailure::TimedOut);
  EXPECT_LE(GetTickCount64() - start, 6000u);
}

}  // namespace
