#pragma once
// How long a transfer may go silent before the engine gives it up. Defined in
// transfer_bounds.cpp alone, so that a test build of the engine can link a shorter bound in its
// place (the shipped engine has no other way to change it).
#include <windows.h>

namespace xl {

DWORD TransferTimeoutMs();

}  // namespace xl
