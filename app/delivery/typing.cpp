// Typing a reply into the chat window at the pace the window takes it, and the two ways of
// telling how far the window has got: its queue run empty (QueueGauge), its thread answering
// at all (Liveness).
#include <algorithm>

#include "app/delivery/delivery.h"
#include "app/delivery/post_sink.h"
#include "toolkit/base/clock.h"
#include "toolkit/ui/wait_pumped.h"

namespace app {

struct Ask {
  bool answered = false;
  bool abandoned = false;  // its Liveness is gone: the callback frees it
};

namespace {

using tk::NowMs;

// A window that leaves a message unanswered this long no longer takes input (Windows calls
// a window hung after five seconds).
constexpr DWORD kSilencePatienceMs = 5000;
// A queue that stays full this long belongs to a window that no longer takes input.
constexpr DWORD kFullQueuePatienceMs = 5000;
// Each batch is about this much of the window's work: long enough that the moment between the
// queue running empty and the next batch is a small share of the typing, short enough that a
// stop leaves little behind; and at most 8,000 units, so that the window's own posted messages
// always find room below the limit of 10,000.
constexpr double kBatchWorkMs = 700;
constexpr size_t kFirstBatch = 1000, kSmallestBatch = 64, kLargestBatch = 8000;
// A window that answers but has not repainted for this long keeps no region to repaint after
// all (it validates by itself, or never paints): its batches are no longer waited for.
constexpr double kGaugeTrustMs = 15000;

// What ends a wait for the window's queue, to be answered by the event loop: everything but
// timers (the send's own timer is due all the time) and sent messages, answered in the wait.
constexpr UINT kAnswerFirst = QS_INPUT | QS_PAINT | QS_POSTMESSAGE | QS_HOTKEY;
// When, in the share of a batch's expected time, its window is first looked at, and how long
// before that.
constexpr double kLookFrom = 0.75;
constexpr double kLookEarlyMs = 2;
// How long a batch may take before the window is asked whether it still answers.
constexpr double kAskAfterMs = 300;
// How often the window is checked to still be the chat window while it is typed into.
constexpr double kRecheckMs = 100;

// Past its budget a slice goes on posting while nothing but sent messages waits for the
// thread (they are answered here), up to this long: each return to the event loop costs the
// chat window a moment without input when it takes characters as fast as they come, and the
// event loop's timers (the probe) may wait this long.
constexpr double kLongestSliceMs = 50;
constexpr size_t kPostsBetweenLooks = 128;

void CALLBACK Answered(HWND, UINT, ULONG_PTR data, LRESULT) {
  auto* ask = reinterpret_cast<Ask*>(data);
  if (ask->abandoned) delete ask;
  else ask->answered = true;
}

}  // namespace

bool QueueGauge::Mark(HWND window) {
  window_ = window;
  // The client area only, without the children: their painting says nothing more.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
  usable_ = GetUpdateRect(window, nullptr, FALSE) != FALSE;
  return usable_;
}

bool QueueGauge::Taken() const { return usable_ && GetUpdateRect(window_, nullptr, FALSE) == FALSE; }

Liveness::~Liveness() {
  if (!ask_) return;
  if (ask_->answered) delete ask_;
  else ask_->abandoned = true;
}

DWORD Liveness::Silent() {
  const DWORD now = GetTickCount();
  if (ask_ && !ask_->answered) return now - askedAt_;
  if (ask_ && now - askedAt_ < 200) return 0;  // answered a moment ago
  if (!ask_) ask_ = new Ask;
  ask_->answered = false;
  askedAt_ = now;
  // A window that is gone cannot be asked; that is told by the window checks, not here.
  if (!SendMessageCallbackW(window_, WM_NULL, 0, 0, Answered, reinterpret_cast<ULONG_PTR>(ask_)))
    ask_->answered = true;
  return 0;
}

Typist::Typist(const ChatTarget& target, const std::string& text)
    : target_(target),
      unicode_(IsWindowUnicode(target.window) != FALSE),
      units_(CharacterUnits(text, unicode_)),
      batch_(kFirstBatch),
      liveness_(target.window) {}

bool Typist::GoOnPosting(double sliceStart) {
  if (NowMs() - sliceStart > kLongestSliceMs) return false;
  if (posted_ % kPostsBetweenLooks != 0) return true;
  const DWORD waiting = HIWORD(GetQueueStatus(kAnswerFirst | QS_SENDMESSAGE));
  if (waiting & kAnswerFirst) return false;
  if (waiting & QS_SENDMESSAGE) {
    MSG sent;
    PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers them
  }
  return true;
}

SendOutcome Typist::Advance(double budgetMs) {
  if (AllTaken()) return {};
  if (!IsWindow(target_.window)) return PostFailure(ERROR_INVALID_WINDOW_HANDLE);
  const double start = NowMs();
  if (start - checked_ >= kRecheckMs) {
    if (!IsStillChatWindow(target_, ConfiguredChatClasses())) return SendOutcome{SendStop::kWindowGone, 0};
    checked_ = start;
  }
  for (;;) {
    if (waiting_) {
      // Looked at again every millisecond of the budget, so the next batch follows the window's
      // empty queue closely; anything for this thread ends the wait (the caller answers it).
      while (!gauge_.Taken()) {
        const double waited = NowMs() - batchPosted_;
        const DWORD silent = waited > kAskAfterMs ? liveness_.Silent() : 0;
        if (silent > kSilencePatienceMs) return SendOutcome{SendStop::kNotResponding, 0};
        if (silent == 0 && waited > kGaugeTrustMs) {
          gaugeTrusted_ = false;
          break;
        }
        const double now = NowMs();
        if (now - start > budgetMs || HIWORD(GetQueueStatus(kAnswerFirst)) != 0) return {};
        // Until shortly before the window's pace says the batch is done, nothing is asked: every
        // question goes through the system, which the window needs for taking its messages.
        const double quiet = std::min(expectedTaken_ - kLookEarlyMs, start + budgetMs) - now;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, quiet > 1 ? static_cast<DWORD>(quiet) : 1,
                                  kAnswerFirst | QS_SENDMESSAGE);
        MSG sent;
        PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers them
      }
      waiting_ = false;
      // The window's pace over this batch sizes the next one; it may at most double.
      const double took = std::max(1.0, NowMs() - batchStart_);
      const size_t done = posted_ - taken_;
      unitsPerMs_ = static_cast<double>(done) / took;
      batch_ = std::clamp(static_cast<size_t>(unitsPerMs_ * kBatchWorkMs), kSmallestBatch,
                          std::min(kLargestBatch, batch_ * 2));
      taken_ = posted_;
      if (AllTaken()) return {};
    }
    if (posted_ == batchEnd_) {
      // The last batch is a whole one: the waits after the text then pass while the window
      // still works through it, as they would behind a queue of everything posted at once.
      // What does not fill a last batch goes in the one before.
      const size_t left = units_.size() - posted_;
      size_t size = std::min(left, batch_);
      if (lastBatch_) size = left;
      else if (left > batch_ && left < 2 * batch_) {
        size = left - batch_;
        lastBatch_ = true;
      }
      batchEnd_ = posted_ + size;
      batchStart_ = NowMs();
    }
    while (posted_ < batchEnd_) {
      if ((posted_ & 31) == 0 && NowMs() - start > budgetMs && !GoOnPosting(start)) return {};
      if (!PostToChatWindow(target_.window, unicode_, WM_CHAR, units_[posted_], 0)) {
        const DWORD error = GetLastError();
        if (error != ERROR_NOT_ENOUGH_QUOTA) return PostFailure(error);
        // The queue is full: the same unit is posted again on the next call.
        if (!full_) fullSince_ = GetTickCount();
        full_ = true;
        if (GetTickCount() - fullSince_ > kFullQueuePatienceMs) return PostFailure(error);
        return {};
      }
      full_ = false;
      ++posted_;
    }
    if (gaugeTrusted_ && gauge_.Mark(target_.window)) {
      waiting_ = true;
      batchPosted_ = NowMs();
      // Looked at from well before: the pace measured includes the moment of noticing.
      expectedTaken_ =
          unitsPerMs_ > 0 ? batchStart_ + kLookFrom * static_cast<double>(posted_ - taken_) / unitsPerMs_ : 0;
      if (AllPosted() || NowMs() - start > budgetMs) return {};
      continue;  // looks again at once: a quick window may have taken it already
    }
    // Nothing tells when the window takes a batch: the queue's own refusals pace the typing.
    taken_ = posted_;
    if (AllTaken() || NowMs() - start > budgetMs) return {};
  }
}

SendOutcome TypeText(const ChatTarget& target, const std::string& text) {
  Typist typist(target, text);
  for (;;) {
    const SendOutcome outcome = typist.Advance(12);
    if (!outcome || typist.AllTaken()) return outcome;
    tk::WaitPumped(5, 1, 0);
  }
}

}  // namespace app
