// Reading and resolving web addresses as the update code does.
#include <gtest/gtest.h>

#include "toolkit/net/url.h"

namespace {

TEST(Url, SplitAcceptsOnlyPlainHttpAddresses) {
  struct Case {
    const char* url;
    bool ok;
    bool secure;
    const char* host;
    unsigned port;
    const char* object;
  };
  const Case cases[] = {
      {"http://Update.Vantrel.com/Software/x.txt", true, false, "update.vantrel.com", 80, "/Software/x.txt"},
      {"https://update.vantrel.com:8443/a?b=c#frag", true, true, "update.vantrel.com", 8443, "/a?b=c"},
      {"HTTP://127.0.0.1:18080", true, false, "127.0.0.1", 18080, "/"},
      {"http://[::1]:81/x", true, false, "[::1]", 81, "/x"},
      {"http://user@127.0.0.1/x", false, false, "", 0, ""},
      {"http://user:pw@127.0.0.1/x", false, false, "", 0, ""},
      {"http://127.0.0.1:18080@evil.example/x", false, false, "", 0, ""},
      {"http://127.0.0.1\\@evil.example/x", false, false, "", 0, ""},
      {"http://127.0.0.1:0/x", false, false, "", 0, ""},
      {"http://127.0.0.1:65536/x", false, false, "", 0, ""},
      {"http://127.0.0.1:/x", false, false, "", 0, ""},
      {"http://127.0.0.1:8o/x", false, false, "", 0, ""},
      {"http:///x", false, false, "", 0, ""},
      {"http://exa mple.com/x", false, false, "", 0, ""},
      {"ftp://127.0.0.1/x", false, false, "", 0, ""},
      {"file:///C:/windows/win.ini", false, false, "", 0, ""},
      {"dl/new/pkg.zip", false, false, "", 0, ""},
      {"", false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    tk::UrlParts parts;
    ASSERT_EQ(tk::SplitUrl(c.url, &parts), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(parts.secure, c.secure) << c.url;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(parts.object, c.object) << c.url;
  }
}

TEST(Url, SameOriginComparesSchemeHostAndPort) {
  EXPECT_TRUE(tk::SameOrigin("http://h.example/a", "HTTP://H.example:80/b/c"));
  EXPECT_TRUE(tk::SameOrigin("https://h.example/a", "https://h.example:443/"));
  EXPECT_FALSE(tk::SameOrigin("http://h.example/a", "https://h.example/a"));
  EXPECT_FALSE(tk::SameOrigin("http://h.example/a", "http://h.example:8080/a"));
  EXPECT_FALSE(tk::SameOrigin("http://h.example/a", "http://other.example/a"));
  EXPECT_FALSE(tk::SameOrigin("http://h.example/a", "http://user@h.example/a"));
  EXPECT_FALSE(tk::SameOrigin("", ""));
}

TEST(Url, ResolveAsABrowserDoes) {
  const std::string base = "http://h.example:8080/Software/Repliqo/sd/";
  struct Case {
    const char* reference;
    const char* resolved;
  };
  const Case cases[] = {
      {"dl/new/pkg.zip", "http://h.example:8080/Software/Repliqo/sd/dl/new/pkg.zip"},
      {"pkg.zip", "http://h.example:8080/Software/Repliqo/sd/pkg.zip"},
      {"/pkg.zip", "http://h.example:8080/pkg.zip"},
      {"//other.example/pkg.zip", "http://other.example/pkg.zip"},
      {"https://h.example:8080/pkg.zip", "https://h.example:8080/pkg.zip"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(tk::ResolveUrl(base, c.reference), c.resolved) << c.reference;
  EXPECT_EQ(tk::ResolveUrl("http://h.example/sd/date.txt?x=/y", "pkg.zip"), "http://h.example/sd/pkg.zip");
  EXPECT_EQ(tk::ResolveUrl("http://h.example", "pkg.zip"), "http://h.example/pkg.zip");
}

}  // namespace
