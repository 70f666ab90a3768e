#pragma once
// Read-only file access for minizip through one large buffer: minizip reads headers a few bytes
// at a time, and each of those would otherwise be a system call.
#include "unzip.h"

namespace updater {

// Fills `io` for unzOpen2_64 with a path given as a wide-character string.
void FillBufferedReadIo(zlib_filefunc64_def* io);

}  // namespace updater
