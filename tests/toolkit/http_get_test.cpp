#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/support/http_fixture.h"
#include "toolkit/files.h"
#include "toolkit/http.h"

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

}  // namespace
