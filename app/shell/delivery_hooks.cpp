#include "app/shell/delivery_hooks.h"

#include "app/delivery/delivery.h"
#include "app/program/main_window.h"

namespace app {

namespace {

std::string SelectedReply() {
  tk::Form& main = MainWindow();
  return main.ItemText(kReplyList, main.Selection(kReplyList));
}

}  // namespace

void OnReplyDoubleClicked(tk::Form& main) { SendSelectedReply(main.Handle(), SelectedReply); }
void OnProbeTick(tk::Form& main) { ProbeTimerTick(main.Handle()); }

}  // namespace app
