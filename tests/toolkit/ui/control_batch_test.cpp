// Changing controls in one go: the change takes, each changed control is repainted once, a
// scroll bar only when it looks different, nothing waiting to be painted is lost, and a hidden
// form stays hidden.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/ui/control_batch.h"
#include "toolkit/ui/events.h"
#include "toolkit/ui/form.h"

namespace {

constexpr int kList = 100, kBox = 101, kLabel = 102;

tk::FormLayout BatchLayout() {
  tk::FormLayout layout;
  layout.caption = "batch";
  layout.width = 320;
  layout.height = 240;
  layout.controls = {
      {kList, tk::Kind::ListBox, "", 10, 10, 140, 130},
      {kBox, tk::Kind::Edit, "", 160, 10, 140, 46, 0, tk::kMultiLine | tk::kVScroll},
      {kLabel, tk::Kind::Label, "标签", 160, 70, 140, 20},
  };
  return layout;
}

// Paints each control receives, inside and frame.
struct Paints {
  int client = 0, frame = 0;
};

LRESULT CALLBACK CountPaints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* paints = reinterpret_cast<Paints*>(data);
  if (message == WM_PAINT) ++paints->client;
  if (message == WM_NCPAINT) ++paints->frame;
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

class ControlBatch : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(form.Load(nullptr, false));
    std::vector<std::string> rows;
    for (int i = 0; i < 2000; ++i) rows.push_back("行" + std::to_string(i));
    form.AddItems(kList, rows);
    form.SetText(kBox, "一行");
    for (int id : {kList, kBox, kLabel})
      SetWindowSubclass(form.Item(id), CountPaints, 1, reinterpret_cast<DWORD_PTR>(&paints[id - kList]));
    Settle();
  }
  void TearDown() override {
    for (int id : {kList, kBox, kLabel}) RemoveWindowSubclass(form.Item(id), CountPaints, 1);
    form.Close();
  }
  // Paints everything waiting and forgets the count.
  void Settle() {
    UpdateWindow(form.Handle());
    tk::ProcessPendingEvents();
    for (Paints& p : paints) p = Paints{};
  }
  const Paints& Of(int id) {
    UpdateWindow(form.Handle());
    return paints[id - kList];
  }

  tk::Form form{BatchLayout()};
  Paints paints[3];
};

TEST_F(ControlBatch, RepaintsTheInsideOfChangedControlsAndAFrameOnlyWhereAScrollBarChanged) {
  // One row more at the end of 2,000 seen from the top: the thumb stays on its pixels.
  tk::ChangeControls(form, {kList, kBox}, [&] {
    form.AddItem(kList, "新行");
    form.SetText(kBox, "");
  });
  EXPECT_EQ(form.Count(kList), 2001);
  EXPECT_EQ(form.Text(kBox), "");
  EXPECT_EQ(Of(kList).client, 1);
  EXPECT_EQ(Of(kList).frame, 0);
  EXPECT_EQ(Of(kBox).client, 1);
  EXPECT_EQ(Of(kBox).frame, 0);
  EXPECT_EQ(Of(kLabel).client, 0);  // not changed, not repainted

  // Scrolled to the end and most rows gone: the thumb moves and the frame is repainted.
  Settle();
  tk::ChangeControls(form, {kList}, [&] {
    SendMessageA(form.Item(kList), LB_SETTOPINDEX, 1990, 0);
    for (int i = 0; i < 1900; ++i) form.DeleteItem(kList, 0);
  });
  EXPECT_EQ(form.Count(kList), 101);
  EXPECT_EQ(Of(kList).client, 1);
  EXPECT_GE(Of(kList).frame, 1);
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
}

TEST_F(ControlBatch, RepaintsTheFrameWhenAScrollBarComesOrGoes) {
  // Down to three rows: the list's bar goes, and the frame is repainted where it was.
  tk::ChangeControls(form, {kList}, [&] {
    form.ClearList(kList);
    for (const char* row : {"甲", "乙", "丙"}) form.AddItem(kList, row);
  });
  EXPECT_EQ(GetWindowLongW(form.Item(kList), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_GE(Of(kList).frame, 1);
  // Still no bar after one row more: nothing of the frame changed.
  Settle();
  tk::ChangeControls(form, {kList}, [&] { form.AddItem(kList, "丁"); });
  EXPECT_EQ(Of(kList).client, 1);
  EXPECT_EQ(Of(kList).frame, 0);
  // Rows enough for the bar again: it comes back, drawn.
  Settle();
  tk::ChangeControls(form, {kList}, [&] {
    for (int i = 0; i < 40; ++i) form.AddItem(kList, "行" + std::to_string(i));
  });
  EXPECT_NE(GetWindowLongW(form.Item(kList), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_GE(Of(kList).frame, 1);
}

TEST_F(ControlBatch, PaintsWhatWasWaitingBeforeTheChange) {
  InvalidateRect(form.Item(kLabel), nullptr, TRUE);  // waiting to be painted
  tk::ChangeControls(form, {kList}, [&] { form.AddItem(kList, "新行"); });
  EXPECT_EQ(Of(kLabel).client, 1);
}

TEST_F(ControlBatch, LeavesAHiddenFormHidden) {
  form.SetVisible(0, false);
  bool ran = false;
  tk::ChangeControls(form, {kList, kBox}, [&] {
    ran = true;
    form.SetText(kBox, "隐藏时");
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(form.Text(kBox), "隐藏时");
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(GetWindowLongA(form.Handle(), GWL_STYLE) & WS_VISIBLE, 0);
}

}  // namespace
