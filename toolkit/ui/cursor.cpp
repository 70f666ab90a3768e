#include "toolkit/ui/cursor.h"

#include <cstring>
#include <vector>

namespace tk {

HCURSOR CursorFromFileBytes(const std::string& bytes) {
  // .cur layout: 6-byte directory header (reserved, type 2, count), then 16-byte entries
  // (width, height, colours, reserved, hotspot x, hotspot y, size, offset).
  auto word = [&](size_t at) { return static_cast<WORD>(static_cast<BYTE>(bytes[at]) | static_cast<BYTE>(bytes[at + 1]) << 8); };
  auto dword = [&](size_t at) { return static_cast<DWORD>(word(at)) | static_cast<DWORD>(word(at + 2)) << 16; };
  if (bytes.size() < 22 || word(0) != 0 || word(2) != 2 || word(4) == 0) return nullptr;
  int width = static_cast<BYTE>(bytes[6]), height = static_cast<BYTE>(bytes[7]);
  WORD hotX = word(10), hotY = word(12);
  DWORD size = dword(14), offset = dword(18);
  if (offset > bytes.size() || size > bytes.size() - offset || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  // Cursor resources carry the hotspot in front of the image.
  std::vector<BYTE> resource(4 + size);
  std::memcpy(resource.data(), &hotX, 2);
  std::memcpy(resource.data() + 2, &hotY, 2);
  std::memcpy(resource.data() + 4, bytes.data() + offset, size);
  return reinterpret_cast<HCURSOR>(CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), FALSE,
                                                            0x00030000, width ? width : 256, height ? height : 256,
                                                            LR_DEFAULTCOLOR));
}

}  // namespace tk
