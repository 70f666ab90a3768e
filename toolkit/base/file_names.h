#pragma once
// What makes a name safe to create as one file or folder, for names that come from outside
// (a download's save name, an update package's name, the entries of a package).
#include <string>

namespace tk {

// Control characters, DEL and \ / : * ? " < > |.
bool IsReservedNameChar(wchar_t c);

// Reserved device names stay devices whatever extension follows them and with blanks before
// the extension: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9, LPT1-LPT9 (also with the
// superscript digits 1-3), in any case.
bool IsDeviceName(const std::wstring& component);

// The system drops a final dot or blank, so such a name would land under another name.
bool EndsInDotOrBlank(const std::wstring& component);

// A name of one file: not empty, no reserved character, not a device name, not ending in a
// dot or a blank (which also rules out "." and "..").
bool IsPlainFileName(const std::wstring& name);

}  // namespace tk
