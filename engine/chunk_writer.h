#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "toolkit/base/caught.h"
#include "toolkit/base/handle.h"

namespace xl {

// Writes filled buffers to the file on a thread of its own, two buffers taking turns.
class ChunkWriter {
public:
  ChunkWriter(HANDLE file, DWORD bufferBytes, std::function<void(DWORD)> onWritten)
      : file_(file), onWritten_(std::move(onWritten)), buffers_{std::vector<char>(bufferBytes),
                                                                  std::vector<char>(bufferBytes)} {
    filled_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    free_.reset(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    if (filled_ && free_) thread_.reset(CreateThread(nullptr, 0, Main, this, 0, nullptr));
    if (!thread_) error_ = GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
  }
  ~ChunkWriter() { Finish(); }
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  // The buffer to fill next: the writer works on the other one at most.
  char* FreeBuffer() { return thread_ && !error_ ? buffers_[next_].data() : nullptr; }
  // Hands the filled buffer over once the previous write is done; false after a write error.
  bool Write(DWORD size) {
    WaitForSingleObject(free_.get(), INFINITE);
    if (error_) {
      SetEvent(free_.get());  // the writer stays idle for Finish
      return false;
    }
    pending_ = next_;
    pendingSize_ = size;
    next_ ^= 1;
    SetEvent(filled_.get());
    return true;
  }
  // Waits for the last write and ends the thread; the first write error, or 0.
  DWORD Finish() {
    if (thread_) {
      WaitForSingleObject(free_.get(), INFINITE);
      stop_ = true;
      SetEvent(filled_.get());
      WaitForSingleObject(thread_.get(), INFINITE);
      thread_.reset();
    }
    return error_;
  }
  DWORD Error() const { return error_; }

private:
  static DWORD WINAPI Main(void* self) {
    ChunkWriter& w = *static_cast<ChunkWriter*>(self);
    for (;;) {
      WaitForSingleObject(w.filled_.get(), INFINITE);
      if (w.stop_) return 0;
      if (!w.error_) {
        DWORD written = 0;
        if (!WriteFile(w.file_, w.buffers_[w.pending_].data(), w.pendingSize_, &written, nullptr) ||
            written != w.pendingSize_) {
          DWORD error = GetLastError();
          w.error_ = error ? error : ERROR_DISK_FULL;
        } else {
          try {
            w.onWritten_(written);
          } catch (...) {
            tk::RecordCaught("chunk writer");
          }
        }
      }
      SetEvent(w.free_.get());
    }
  }

  HANDLE file_;
  std::function<void(DWORD)> onWritten_;
  std::vector<char> buffers_[2];
  tk::Handle filled_, free_, thread_;
  int next_ = 0, pending_ = 0;
  DWORD pendingSize_ = 0;
  volatile bool stop_ = false;
  volatile DWORD error_ = 0;
};

}  // namespace xl
