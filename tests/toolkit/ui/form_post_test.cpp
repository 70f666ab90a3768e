#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "toolkit/ui/events.h"
#include "toolkit/ui/form.h"
#include "toolkit/base/handle.h"

namespace {

constexpr int kLabel = 100;

tk::FormLayout SmallLayout() {
  tk::FormLayout layout;
  layout.caption = "post";
  layout.width = 200;
  layout.height = 120;
  layout.controls = {{kLabel, tk::Kind::Label, "", 10, 10, 150, 20}};
  return layout;
}

// Pumps this thread's messages until `done` holds or about ten seconds pass.
template <typename Done>
bool PumpUntil(Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    tk::ProcessPendingEvents();
    Sleep(10);
  }
  return done();
}

struct Worker {
  tk::Form* form;
  int tasks;
  std::vector<int>* seen;       // filled on the GUI thread only
  std::vector<DWORD>* threads;  // idem
  bool waited = false;          // PostAndWait's answer for the last task
};

DWORD WINAPI PostFromWorker(void* parameter) {
  Worker& w = *static_cast<Worker*>(parameter);
  for (int i = 0; i < w.tasks; ++i) {
    w.form->Post([&w, i] {
      w.seen->push_back(i);
      w.threads->push_back(GetCurrentThreadId());
      w.form->SetText(kLabel, std::to_string(i));
    });
  }
  w.waited = w.form->PostAndWait([&w] { w.seen->push_back(-1); });
  return 0;
}

TEST(FormPost, WorkerTasksRunOnTheGuiThreadInOrder) {
  tk::Form form(SmallLayout());
  ASSERT_TRUE(form.Load(nullptr, false));
  std::vector<int> seen;
  std::vector<DWORD> threads;
  Worker w{&form, 500, &seen, &threads};
  tk::Handle thread(CreateThread(nullptr, 0, PostFromWorker, &w, 0, nullptr));
  ASSERT_TRUE(thread);
  ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0; }));
  EXPECT_TRUE(w.waited);
  ASSERT_EQ(seen.size(), 501u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(seen.back(), -1) << "the waited task runs after those posted before it";
  for (DWORD id : threads) EXPECT_EQ(id, GetCurrentThreadId());
  EXPECT_EQ(form.Text(kLabel), "499");
  form.Close();
}

TEST(FormPost, TasksForAGoneWindowAreDroppedAndWaitersReleased) {
  tk::Form form(SmallLayout());
  int ran = 0;
  form.Post([&] { ++ran; });  // not loaded yet: dropped
  ASSERT_TRUE(form.Load(nullptr, false));
  form.Post([&] { ++ran; });
  form.Post([&] { form.Close(); });
  form.Post([&] { ++ran; });  // after the task that closes the window
  ASSERT_TRUE(PumpUntil([&] { return !form.IsLoaded(); }));
  tk::ProcessPendingEvents();
  EXPECT_EQ(ran, 1);

  // A worker waiting on a task that is never run comes back with false.
  std::vector<int> seen;
  std::vector<DWORD> threads;
  Worker w{&form, 0, &seen, &threads};
  w.waited = true;
  tk::Handle thread(CreateThread(nullptr, 0, PostFromWorker, &w, 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(thread.get(), 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(w.waited);
  EXPECT_TRUE(seen.empty());

  // Loaded again, the form takes tasks again.
  ASSERT_TRUE(form.Load(nullptr, false));
  form.Post([&] { ++ran; });
  EXPECT_TRUE(PumpUntil([&] { return ran == 2; }));
  form.Close();
}

// A form filled before it shows is visible only once its created handler has run, answers
// at once, and runs its shown handler once, from the event loop, after it was visible.
TEST(FormHandlers, ShownRunsOnceFromTheLoopAfterTheFilledWindowShows) {
  std::vector<std::string> steps;
  tk::FormLayout layout = SmallLayout();
  layout.createdBeforeShown = true;
  layout.created = [&](tk::Form& f) {
    steps.push_back(IsWindowVisible(f.Handle()) ? "created visible" : "created hidden");
    f.SetText(kLabel, "filled");
  };
  layout.shown = [&](tk::Form& f) {
    steps.push_back(IsWindowVisible(f.Handle()) ? "shown visible" : "shown hidden");
  };
  tk::Form form(std::move(layout));
  ASSERT_TRUE(form.Load(nullptr, false));
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(steps, std::vector<std::string>{"created hidden"}) << "shown waits for the event loop";
  ASSERT_TRUE(PumpUntil([&] { return steps.size() == 2; }));
  for (int i = 0; i < 5; ++i) {
    tk::ProcessPendingEvents();
    Sleep(20);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"created hidden", "shown visible"}));
  EXPECT_EQ(form.Text(kLabel), "filled");
  form.Close();
}

TEST(FormHandlers, CarryTheirOwnState) {
  int clicks = 0;
  tk::FormLayout layout = SmallLayout();
  layout.controls.push_back({101, tk::Kind::PushButton, "go", 10, 40, 60, 24});
  layout.events.push_back({101, tk::Event::Clicked, [&clicks](tk::Form&) { ++clicks; }});
  bool allowClose = false;
  layout.mayClose = [&allowClose](tk::Form&) { return allowClose; };
  tk::Form form(std::move(layout));
  ASSERT_TRUE(form.Load(nullptr, false));
  SendMessageA(form.Item(101), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.IsLoaded()) << "may-close refused";
  allowClose = true;
  SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.IsLoaded());
}

}  // namespace
