#include "toolkit/ui/control_batch.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace tk {

namespace {

// What a control's scroll bars show: which are shown, and of each shown bar where it is,
// its thumb and the state of each part. A bar the style does not show looks the same
// whatever it holds, so it is not read (each read asks the system for the bar's geometry).
struct ScrollBarsLook {
  LONG shown = 0;  // WS_VSCROLL, WS_HSCROLL
  SCROLLBARINFO bars[2] = {};
  bool operator==(const ScrollBarsLook& other) const {
    if (shown != other.shown) return false;
    for (int i = 0; i < 2; ++i) {
      if (!(shown & kBarStyles[i])) continue;
      const SCROLLBARINFO &a = bars[i], &b = other.bars[i];
      if (!EqualRect(&a.rcScrollBar, &b.rcScrollBar) || a.dxyLineButton != b.dxyLineButton ||
          a.xyThumbTop != b.xyThumbTop || a.xyThumbBottom != b.xyThumbBottom ||
          std::memcmp(a.rgstate, b.rgstate, sizeof a.rgstate) != 0)
        return false;
    }
    return true;
  }
  static constexpr LONG kBarStyles[2] = {WS_VSCROLL, WS_HSCROLL};
};

ScrollBarsLook LookOf(HWND control) {
  ScrollBarsLook look;
  look.shown = GetWindowLongW(control, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL);
  const LONG objects[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
  for (int i = 0; i < 2; ++i) {
    if (!(look.shown & ScrollBarsLook::kBarStyles[i])) continue;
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
