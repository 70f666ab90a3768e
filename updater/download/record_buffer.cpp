#include "updater/download/record_buffer.h"

#include <algorithm>
#include <cstring>

namespace upd {
namespace {

using RtlComputeCrc32Fn = DWORD(WINAPI*)(DWORD initial, const BYTE* data, INT length);

RtlComputeCrc32Fn SystemCrc32() {
  static RtlComputeCrc32Fn fn = reinterpret_cast<RtlComputeCrc32Fn>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlComputeCrc32"));
  return fn;
}

// The same CRC, for a system whose ntdll lacks the export.
DWORD BitwiseCrc32(const BYTE* data, size_t length) {
  DWORD crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

DWORD NameCrc(const std::string& name) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(name.data());
  if (RtlComputeCrc32Fn fn = SystemCrc32()) return fn(0, bytes, static_cast<INT>(name.size()));
  return BitwiseCrc32(bytes, name.size());
}

RecordBuffer::~RecordBuffer() { Release(); }

DWORD RecordBuffer::Create(DWORD alignment, BYTE padByte, DWORD capacity) {
  Release();
  alignment_ = alignment;
  padByte_.assign(1, static_cast<char>(padByte));
  heap_.reset(HeapCreate(0, capacity, 0));
  if (!heap_) return 0;
  HeapLock(heap_.get());
  block_ = static_cast<BYTE*>(HeapAlloc(heap_.get(), HEAP_ZERO_MEMORY, capacity));
  HeapUnlock(heap_.get());
  if (!block_) return 0;
  capacity_ = capacity;
  return Address();
}

void RecordBuffer::Release() {
  usedSize_ = 0;
  fields_.clear();
  if (heap_ && block_) {
    HeapLock(heap_.get());
    HeapFree(heap_.get(), 0, block_);
    block_ = nullptr;
    HeapUnlock(heap_.get());
  }
  heap_.reset();
  block_ = nullptr;
  capacity_ = 0;
}

bool RecordBuffer::AddField(const std::string& name, DWORD size, const std::string& initial) {
  if (FindField(name) != 0) return false;
  DWORD padding = alignment_ ? size % alignment_ : 0;
  if (padding != 0) padding = alignment_ - padding;
  // Never lay a field out past the block.
  if (!block_ || static_cast<unsigned long long>(usedSize_) + size + padding > capacity_) return false;
  BYTE* address = block_ + usedSize_;
  fields_.push_back(Field{name, address, size, NameCrc(name)});
  std::memcpy(address, initial.data(), std::min<size_t>(initial.size(), size));
  std::memset(address + size, static_cast<BYTE>(padByte_[0]), padding);
  usedSize_ += size + padding;
  return true;
}

DWORD RecordBuffer::FindField(const std::string& name) const {
  DWORD crc = NameCrc(name);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].nameCrc == crc) return static_cast<DWORD>(i + 1);
  }
  return 0;
}

std::string RecordBuffer::GetField(const std::string& name) const {
  DWORD position = FindField(name);
  if (position == 0) return std::string();
  const Field& f = fields_[position - 1];
  return std::string(reinterpret_cast<const char*>(f.address), f.size);
}

bool RecordBuffer::SetField(const std::string& name, const std::string& value) {
  DWORD position = FindField(name);
  if (position == 0) return false;
  const Field& f = fields_[position - 1];
  std::memcpy(f.address, value.data(), std::min<size_t>(value.size(), f.size));
  return true;
}

}  // namespace upd
