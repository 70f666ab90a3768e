// The form's layout on the screen: a form that fits keeps its laid-out size; one the work
// area cannot hold is cut to it, lies inside it with its caption, and scrolls (bars only in
// the directions that need one) so that every control can be brought into sight. A one-line
// label grows to fit its text, but never over the next control of its row.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "toolkit/ui/events.h"
#include "toolkit/ui/form.h"

namespace {

constexpr int kTop = 100, kBottomRight = 101;
constexpr int kLeft = 100, kRight = 101, kBelow = 102;

RECT WorkArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

bool Inside(const RECT& inner, const RECT& outer) {
  RECT both{};
  IntersectRect(&both, &inner, &outer);
  return EqualRect(&both, &inner) != 0;
}

// The control's rectangle in the form's client coordinates.
RECT InClient(tk::Form& form, int id) {
  RECT r{};
  GetWindowRect(form.Item(id), &r);
  MapWindowPoints(HWND_DESKTOP, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT Client(tk::Form& form) {
  RECT r{};
  GetClientRect(form.Handle(), &r);
  return r;
}

TEST(FormWorkArea, ALargeFormIsCutToTheWorkAreaAndScrollsToEveryControl) {
  const RECT work = WorkArea();
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  struct Case {
    const char* name;
    int width, height;
    bool bottomRight;
    bool vertical, horizontal;  // the scroll bars expected
  };
  for (const Case& c : {
           Case{"fits", 300, 200, false, false, false},
           Case{"taller", 300, workHeight + 300, false, true, false},
           Case{"taller, in the corner", 300, workHeight + 300, true, true, false},
           Case{"wider", workWidth + 300, 200, false, false, true},
           Case{"taller by less than a bar, and wider", workWidth + 300, workHeight - 5, false, true, true},
           Case{"both", workWidth + 300, workHeight + 300, false, true, true},
       }) {
    SCOPED_TRACE(c.name);
    tk::FormLayout layout;
    layout.caption = c.name;
    layout.width = c.width;
    layout.height = c.height;
    layout.bottomRight = c.bottomRight;
    // One control at the top left, one at the bottom right of the laid-out client area.
    layout.controls = {{kTop, tk::Kind::PushButton, "top", 10, 10, 80, 24},
                       {kBottomRight, tk::Kind::PushButton, "bottom", c.width - 120, c.height - 90, 80, 24}};
    tk::Form form(layout);
    ASSERT_TRUE(form.Load(nullptr, false));
    tk::ProcessPendingEvents();
    RECT outer{};
    GetWindowRect(form.Handle(), &outer);
    EXPECT_TRUE(Inside(outer, work)) << "(" << outer.left << "," << outer.top << ")-(" << outer.right << ","
                                     << outer.bottom << ")";
    const LONG style = GetWindowLongW(form.Handle(), GWL_STYLE);
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical);
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal);
    if (!c.vertical && !c.horizontal) {
      EXPECT_EQ(outer.right - outer.left, c.width);
      EXPECT_EQ(outer.bottom - outer.top, c.height);
    }
    const RECT client = Client(form);
    EXPECT_TRUE(Inside(InClient(form, kTop), client)) << "the top control in sight at first";
    // The bars' far ends bring the last control into sight, and back.
    for (int bar : {SB_VERT, SB_HORZ})
      if (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))
        SendMessageW(form.Handle(), bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(Inside(InClient(form, kBottomRight), client)) << "the last control in sight at the end";
    for (int bar : {SB_VERT, SB_HORZ})
      if (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))
        SendMessageW(form.Handle(), bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, SB_TOP, 0);
    const RECT top = InClient(form, kTop);
    EXPECT_EQ(top.left, 10);
    EXPECT_EQ(top.top, 10);
    if (c.vertical) {
      // The wheel scrolls down and stops at the end.
      for (int i = 0; i < 100; ++i) SendMessageW(form.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
      const RECT last = InClient(form, kBottomRight);
      EXPECT_TRUE(last.bottom <= client.bottom && last.bottom > client.bottom - 120) << last.bottom;
      EXPECT_EQ(GetScrollPos(form.Handle(), SB_VERT), c.height - (outer.bottom - outer.top) +
                                                           (c.horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0));
    }
    form.Close();
  }
}

TEST(FormLabels, GrowToTheirTextButNotOverTheNextControlOfTheirRow) {
  tk::FormLayout layout;
  layout.caption = "labels";
  layout.width = 400;
  layout.height = 160;
  // Two labels on a row and one alone on the row below, reaching the form's edge.
  layout.controls = {{kLeft, tk::Kind::Label, "", 10, 10, 60, 20},
                     {kRight, tk::Kind::Label, "right", 150, 10, 100, 20},
                     {kBelow, tk::Kind::Label, "", 10, 50, 60, 20}};
  tk::Form form(layout);
  ASSERT_TRUE(form.Load(nullptr, false));
  const RECT client = Client(form);
  const std::string longText(60, 'W');
  struct Case {
    const char* name;
    int id;
    std::string text;
    int right;        // where the label must end at most (client coordinates)
    bool cut;         // the text cannot show whole there: it ends in an ellipsis
  };
  for (const Case& c : {
           Case{"fits its place", kLeft, "ab", 70, false},
           Case{"grows to fit", kLeft, "abcdefghijklmnop", 150, false},
           Case{"stops at its neighbour", kLeft, longText, 150, true},
           Case{"stops at the form's edge", kBelow, longText, client.right, true},
       }) {
    SCOPED_TRACE(c.name);
    form.SetText(c.id, c.text);
    const RECT r = InClient(form, c.id);
    EXPECT_LE(r.right, c.right);
    EXPECT_GE(r.right, 70) << "never narrower than laid out";
    const bool ellipsis = (GetWindowLongW(form.Item(c.id), GWL_STYLE) & SS_ELLIPSISMASK) == SS_ENDELLIPSIS;
    if (c.cut) {
      EXPECT_EQ(r.right, c.right) << "all the room there is";
      EXPECT_TRUE(ellipsis);
    } else if (c.right > 70) {
      // Grown, with its whole text on one line.
      HDC dc = GetDC(form.Item(c.id));
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form.Item(c.id), WM_GETFONT, 0, 0)));
      SIZE text{};
      const std::wstring wide(c.text.begin(), c.text.end());  // ASCII
      GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &text);
      SelectObject(dc, old);
      ReleaseDC(form.Item(c.id), dc);
      EXPECT_GE(r.right - r.left, text.cx);
      EXPECT_FALSE(ellipsis);
    }
  }
  form.Close();
}

}  // namespace
