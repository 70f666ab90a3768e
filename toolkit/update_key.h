#pragma once
#include <string>

namespace tk {

// The public key that signs the update files (X||Y, 128 hex digits), from the build setting
// REPLIQO_UPDATE_PUBLIC_KEY; empty in a build without one, which then offers no update. Kept
// in a file of its own so that a test build can put its own key in its place.
std::string UpdatePublicKey();

}  // namespace tk
