#include "app/shell/delivery_hooks.h"

namespace app {

void OnReplyDoubleClicked(tk::Form&) {}
void OnProbeTick(tk::Form&) {}

}  // namespace app
