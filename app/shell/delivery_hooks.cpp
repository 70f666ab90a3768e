#include "app/shell/delivery_hooks.h"

#include "app/delivery/delivery.h"
#include "app/program/main_window_ids.h"
#include "app/thesaurus/entry_editing.h"

namespace app {

namespace {

// The whole reply, however long, from the entry's texts rather than back from the list box.
std::string SelectedReply() {
  const std::string* reply = ShownReply(MainWindow().Selection(kReplyList));
  return reply ? *reply : std::string();
}

}  // namespace

void OnReplyDoubleClicked(tk::Form& main) { SendSelectedReply(main.Handle(), SelectedReply); }
void OnProbeTick(tk::Form& main) { ProbeTimerTick(main.Handle()); }
void OnEscape(tk::Form&) { StopSending(); }
void ShowFromTray(tk::Form& main) { ShowMainWindowByUser(main.Handle()); }

}  // namespace app
