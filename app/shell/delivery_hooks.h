#pragma once
#include "toolkit/ui/form.h"

namespace app {

void OnReplyDoubleClicked(tk::Form& main);  // reply list: send the selected reply
void OnProbeTick(tk::Form& main);           // probe timer
void OnEscape(tk::Form& main);              // Esc: stops a running send
void ShowFromTray(tk::Form& main);          // notification-area icon: show the main window

}  // namespace app
