#pragma once
// Web addresses as the update code reads them: http:// and https:// only, no user-info.
#include <string>

namespace tk {

struct UrlParts {
  bool secure = false;   // https
  std::string host;      // lower case; an IPv6 address keeps its brackets
  unsigned short port = 0;  // the scheme's default when the address names none
  std::string object;    // path and query, starting with "/"
};

// Splits an absolute http:// or https:// address. False for any other scheme, an empty or
// malformed host or port, user-info ("user@host"), a backslash, or a blank or control
// character anywhere.
bool SplitUrl(const std::string& url, UrlParts* parts);

// "scheme://host:port" of an address SplitUrl accepts, with the port always written; empty
// otherwise.
std::string OriginOf(const std::string& url);

// True when both addresses are accepted by SplitUrl and share scheme, host and port.
bool SameOrigin(const std::string& a, const std::string& b);

// The reference resolved against the base address as a browser would: an absolute address
// stays as it is, "//host/..." takes the base's scheme, "/path" the base's origin, and any
// other text is taken relative to the base's folder (the part up to its last "/"). Empty
// when the reference is empty.
std::string ResolveUrl(const std::string& base, const std::string& reference);

}  // namespace tk
