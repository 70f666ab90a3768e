#pragma once
// HTTP fetch into memory through WinINet.
#include <cstddef>
#include <string>

namespace tk {

// Largest body HttpGet accepts.
constexpr size_t kHttpBodyLimit = 1u << 20;

// The body of a GET of an http:// or https:// address; empty on any failure, on an HTTP
// status of 400 or more, or when the body is larger than `maxBody` bytes. Never served from
// or written to the cache. An unreachable or silent server gives up after a few seconds.
std::string HttpGet(const std::string& url, size_t maxBody = kHttpBodyLimit);

}  // namespace tk
