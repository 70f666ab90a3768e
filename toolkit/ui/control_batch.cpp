#include "toolkit/ui/control_batch.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace tk {

namespace {

// What a control's scroll bars show: where they are, their thumbs and the state of each part;
// a bar that is not shown looks the same whatever it holds.
struct ScrollBarsLook {
  SCROLLBARINFO bars[2];
  bool operator==(const ScrollBarsLook& other) const {
    for (int i = 0; i < 2; ++i) {
      const SCROLLBARINFO &a = bars[i], &b = other.bars[i];
      const bool shownA = !(a.rgstate[0] & STATE_SYSTEM_INVISIBLE), shownB = !(b.rgstate[0] & STATE_SYSTEM_INVISIBLE);
      if (shownA != shownB) return false;
      if (!shownA) continue;
      if (!EqualRect(&a.rcScrollBar, &b.rcScrollBar) || a.dxyLineButton != b.dxyLineButton ||
          a.xyThumbTop != b.xyThumbTop || a.xyThumbBottom != b.xyThumbBottom ||
          std::memcmp(a.rgstate, b.rgstate, sizeof a.rgstate) != 0)
        return false;
    }
    return true;
  }
};

ScrollBarsLook LookOf(HWND control) {
  ScrollBarsLook look{};
  const LONG objects[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
  for (int i = 0; i < 2; ++i) {
    SCROLLBARINFO& bar = look.bars[i];
    bar.cbSize = sizeof bar;
    if (!GetScrollBarInfo(control, objects[i], &bar)) {
      bar = SCROLLBARINFO{};
      bar.rgstate[0] = STATE_SYSTEM_INVISIBLE;
    }
  }
  return look;
}

// Drawing off for the form and so for its controls; when it comes back on nothing is redrawn.
class DrawingSuspended {
public:
  explicit DrawingSuspended(HWND window) : window_(window) { SendMessageW(window, WM_SETREDRAW, FALSE, 0); }
  ~DrawingSuspended() { SendMessageW(window_, WM_SETREDRAW, TRUE, 0); }
  DrawingSuspended(const DrawingSuspended&) = delete;
  DrawingSuspended& operator=(const DrawingSuspended&) = delete;

private:
  HWND window_;
};

}  // namespace

void ChangeControls(Form& form, std::initializer_list<int> ids, const std::function<void()>& change) {
  HWND window = form.Handle();
  // Hidden, nothing is drawn anyway; and turning drawing back on would mark the form visible.
  if (!window || !IsWindowVisible(window)) {
    change();
    return;
  }
  // Turning drawing off drops what was waiting to be painted: paint it first.
  UpdateWindow(window);
  std::vector<HWND> controls;
  std::vector<ScrollBarsLook> before;
  for (int id : ids)
    if (HWND control = form.Item(id)) {
      controls.push_back(control);
      before.push_back(LookOf(control));
    }
  {
    DrawingSuspended suspended(window);
    change();
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    const UINT frame = LookOf(controls[i]) == before[i] ? 0 : RDW_FRAME;
    RedrawWindow(controls[i], nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | frame);
  }
}

}  // namespace tk
