#pragma once
// A block of zero-filled memory in a private heap, laid out as named fields that are read and
// written as raw bytes. The download engine receives the block's address.
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/base/handle.h"

namespace upd {

static_assert(sizeof(void*) == 4, "record addresses are 32-bit values");

// CRC-32 of the bytes (zlib's crc32 started from 0), computed by the system.
DWORD NameCrc(const std::string& name);

class RecordBuffer {
public:
  RecordBuffer() = default;
  ~RecordBuffer();
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  // Releases any earlier layout, then makes a new zero-filled block; its address or 0.
  DWORD Create(DWORD alignment = 1, BYTE padByte = 0xCC, DWORD capacity = 1024);
  void Release();
  // Lays the field out after the last one; false for a name already present (by CRC) or a
  // field that would not fit in the block.
  bool AddField(const std::string& name, DWORD size, const std::string& initial);
  // 1-based position of the field, or 0.
  DWORD FindField(const std::string& name) const;
  // A copy of the field's bytes; empty for an unknown name.
  std::string GetField(const std::string& name) const;
  // Writes up to the field's size from the value's start; false for an unknown name.
  bool SetField(const std::string& name, const std::string& value);
  DWORD Size() const { return usedSize_; }
  DWORD Address() const { return reinterpret_cast<DWORD>(block_); }

private:
  struct Field {
    std::string name;
    BYTE* address;
    DWORD size;
    DWORD nameCrc;
  };

  std::string padByte_;
  DWORD usedSize_ = 0;
  tk::HeapHandle heap_;
  BYTE* block_ = nullptr;
  DWORD capacity_ = 0;
  std::vector<Field> fields_;
  DWORD alignment_ = 1;
};

}  // namespace upd
