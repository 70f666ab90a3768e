// The update signing key in the test builds: the key pair this build tree made, or none.
#include "toolkit/update_key.h"

namespace tk {

std::string UpdatePublicKey() { return TEST_UPDATE_PUBLIC_KEY; }

}  // namespace tk
