#include "updater/flow/buffered_zip_io.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "toolkit/base/caught.h"
#include "toolkit/base/handle.h"

namespace updater {
namespace {

const size_t kBufferSize = 1 << 18;

struct BufferedFile {
  tk::FileHandle file;
  uint64_t size = 0;
  uint64_t position = 0;     // where the next read starts
  uint64_t bufferStart = 0;  // file offset of buffer[0]
  size_t buffered = 0;       // valid bytes in the buffer
  bool failed = false;
  std::vector<char> buffer;
};

bool ReadAt(BufferedFile* f, uint64_t offset, char* into, size_t size, size_t* got) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  DWORD done = 0;
  if (!SetFilePointerEx(f->file.get(), to, nullptr, FILE_BEGIN) ||
      !ReadFile(f->file.get(), into, static_cast<DWORD>(size), &done, nullptr)) {
    f->failed = true;
    return false;
  }
  *got = done;
  return true;
}

voidpf ZCALLBACK Open(voidpf, const void* path, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !path) return nullptr;
  tk::FileHandle file(CreateFileW(static_cast<const wchar_t*>(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  LARGE_INTEGER size;
  BufferedFile* f = new (std::nothrow) BufferedFile;
  if (!f || !GetFileSizeEx(file.get(), &size)) {
    delete f;
    return nullptr;
  }
  f->file = std::move(file);
  f->size = static_cast<uint64_t>(size.QuadPart);
  try {
    f->buffer.resize(kBufferSize);
  } catch (...) {
    tk::RecordCaught("zip reader open");  // minizip calls in from C: nothing may unwind through it
    delete f;
    return nullptr;
  }
  return f;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* into, uLong size) {
  BufferedFile* f = static_cast<BufferedFile*>(stream);
  char* out = static_cast<char*>(into);
  uLong total = 0;
  while (total < size) {
    if (f->position >= f->bufferStart && f->position < f->bufferStart + f->buffered) {
      size_t at = static_cast<size_t>(f->position - f->bufferStart);
      size_t n = std::min<size_t>(f->buffered - at, size - total);
      std::memcpy(out + total, f->buffer.data() + at, n);
      total += static_cast<uLong>(n);
      f->position += n;
      continue;
    }
    size_t got = 0;
    if (size - total >= kBufferSize) {  // large reads go straight to the caller
      if (!ReadAt(f, f->position, out + total, size - total, &got) || got == 0) break;
      total += static_cast<uLong>(got);
      f->position += got;
      continue;
    }
    if (!ReadAt(f, f->position, f->buffer.data(), kBufferSize, &got)) break;
    f->bufferStart = f->position;
    f->buffered = got;
    if (got == 0) break;
  }
  return total;
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) { return static_cast<BufferedFile*>(stream)->position; }

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  BufferedFile* f = static_cast<BufferedFile*>(stream);
  int64_t base;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = static_cast<int64_t>(f->position); break;
    case ZLIB_FILEFUNC_SEEK_END: base = static_cast<int64_t>(f->size); break;
    default: return -1;
  }
  int64_t to = base + static_cast<int64_t>(offset);
  if (to < 0) return -1;
  f->position = static_cast<uint64_t>(to);
  return 0;
}

int ZCALLBACK Close(voidpf, voidpf stream) {
  delete static_cast<BufferedFile*>(stream);
  return 0;
}

int ZCALLBACK Error(voidpf, voidpf stream) { return static_cast<BufferedFile*>(stream)->failed ? -1 : 0; }

}  // namespace

void FillBufferedReadIo(zlib_filefunc64_def* io) {
  io->zopen64_file = Open;
  io->zread_file = Read;
  io->zwrite_file = Write;
  io->ztell64_file = Tell;
  io->zseek64_file = Seek;
  io->zclose_file = Close;
  io->zerror_file = Error;
  io->opaque = nullptr;
}

}  // namespace updater
