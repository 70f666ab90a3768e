#include "tests/support/zip_builder.h"

#include <windows.h>

#include "unzip.h"
#include "zip.h"
#include "iowin32.h"
#include "zlib.h"

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zlib_filefunc64_def io;
  fill_win32_filefunc64A(&io);
  zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
  if (!zip) return false;
  bool ok = true;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    info.dosDate = 0x58210000;  // 2024-01-01 00:00
    const bool raw = e.damage != ZipEntry::kIntact;
    const int method = e.damage == ZipEntry::kBadDeflateData ? Z_DEFLATED : (raw ? 0 : Z_DEFLATED);
    uLong flags = e.utf8Name ? (1u << 11) : 0;
    ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, 20, flags, 0) == ZIP_OK;
    if (!ok) break;
    if (e.damage == ZipEntry::kBadDeflateData) {
      // Bytes that are no deflate stream (block type 3 is reserved).
      std::string garbage(64, '\xFF');
      ok = zipWriteInFileInZip(zip, garbage.data(), static_cast<unsigned>(garbage.size())) == ZIP_OK;
      ok = ok && zipCloseFileInZipRaw64(zip, e.data.size(), crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                                     static_cast<uInt>(e.data.size()))) == ZIP_OK;
      continue;
    }
    if (!e.data.empty())
      ok = zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    if (e.damage == ZipEntry::kIntact)
      ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    else if (e.damage == ZipEntry::kWrongCrc)
      ok = ok && zipCloseFileInZipRaw64(zip, e.data.size(), crc ^ 0x5A5A5A5A) == ZIP_OK;
    else  // kShortData: the header promises more bytes than are stored
      ok = ok && zipCloseFileInZipRaw64(zip, e.data.size() + 100, crc) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}
