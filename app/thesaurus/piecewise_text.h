#pragma once
// The raw editor's text made from the thesaurus's bytes piece by piece on several threads and
// handed on in order, so that the text area takes the first pieces while later ones are still
// being converted. The pieces are cut at line ends (LineAlignedCuts), so that together they are
// exactly EditorTextFrom936 of the whole.
#include <windows.h>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class PiecewiseText {
 public:
  // The bytes must outlive the conversion: every thread in Convert or Next is done before they go.
  PiecewiseText(std::string_view bytes, size_t pieceSize);
  PiecewiseText(const PiecewiseText&) = delete;
  PiecewiseText& operator=(const PiecewiseText&) = delete;

  // Called by each helping thread: converts pieces not yet taken, the earliest first, until
  // none is left or Stop was called.
  void Convert();
  // The next piece in order, converted here if no thread has taken it yet and otherwise awaited;
  // false after the last. A conversion's failure (out of memory) is thrown here, in its place.
  bool Next(std::string* piece);
  // No more pieces are taken (those under way end): the pieces will not be wanted.
  void Stop();

  size_t Pieces() const { return cuts_.size(); }

 private:
  struct Piece {
    std::string text;
    std::exception_ptr failed;
    bool ready = false;
  };
  // Takes the next piece not yet taken, or none (-1) after the last or once stopped.
  ptrdiff_t Take();
  void ConvertPiece(size_t index);

  std::string_view bytes_;
  std::vector<size_t> cuts_;
  std::vector<Piece> pieces_;
  size_t taken_ = 0, handed_ = 0;
  bool stopped_ = false;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE readied_ = CONDITION_VARIABLE_INIT;
};

}  // namespace app
