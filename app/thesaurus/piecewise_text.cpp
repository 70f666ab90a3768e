#include "app/thesaurus/piecewise_text.h"

#include <utility>

#include "app/thesaurus/editor_text.h"

namespace app {

PiecewiseText::PiecewiseText(std::string_view bytes, size_t pieceSize)
    : bytes_(bytes), cuts_(LineAlignedCuts(bytes, pieceSize)), pieces_(cuts_.size()) {}

ptrdiff_t PiecewiseText::Take() {
  AcquireSRWLockExclusive(&lock_);
  const ptrdiff_t index = stopped_ || taken_ == pieces_.size() ? -1 : static_cast<ptrdiff_t>(taken_++);
  ReleaseSRWLockExclusive(&lock_);
  return index;
}

void PiecewiseText::ConvertPiece(size_t index) {
  const size_t begin = index == 0 ? 0 : cuts_[index - 1];
  std::string text;
  std::exception_ptr failed;
  try {
    text = EditorTextFrom936(bytes_.substr(begin, cuts_[index] - begin));
  } catch (...) {
    failed = std::current_exception();
  }
  AcquireSRWLockExclusive(&lock_);
  pieces_[index].text = std::move(text);
  pieces_[index].failed = failed;
  pieces_[index].ready = true;
  ReleaseSRWLockExclusive(&lock_);
  WakeAllConditionVariable(&readied_);
}

void PiecewiseText::Convert() {
  for (ptrdiff_t index = Take(); index >= 0; index = Take()) ConvertPiece(static_cast<size_t>(index));
}

bool PiecewiseText::Next(std::string* piece) {
  AcquireSRWLockExclusive(&lock_);
  if (handed_ == pieces_.size()) {
    ReleaseSRWLockExclusive(&lock_);
    return false;
  }
  const size_t index = handed_++;
  // Pieces are taken in order and handed on in order: the one wanted is either taken already
  // (it is being converted or is ready) or the next to take.
  if (taken_ == index && !stopped_) {
    ++taken_;
    ReleaseSRWLockExclusive(&lock_);
    ConvertPiece(index);
    AcquireSRWLockExclusive(&lock_);
  }
  while (!pieces_[index].ready && index < taken_) SleepConditionVariableSRW(&readied_, &lock_, INFINITE, 0);
  Piece got = std::move(pieces_[index]);
  pieces_[index] = Piece{};
  ReleaseSRWLockExclusive(&lock_);
  if (!got.ready) return false;  // stopped before it was taken
  if (got.failed) std::rethrow_exception(got.failed);
  *piece = std::move(got.text);
  return true;
}

void PiecewiseText::Stop() {
  AcquireSRWLockExclusive(&lock_);
  stopped_ = true;
  ReleaseSRWLockExclusive(&lock_);
}

}  // namespace app
