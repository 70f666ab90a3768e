#pragma once
// Boundaries (exports, window procedures, thread entries) catch everything so that nothing
// unwinds into the system; what they caught is recorded for a debugger or DebugView.
#include <exception>
#include <string>

namespace tk {

// Writes "Repliqo: <where>: <what>" with OutputDebugStringA. Call it from a catch block.
void RecordCaught(const char* where, std::exception_ptr caught = std::current_exception()) noexcept;

// What RecordCaught says about `caught`: the message of a std::exception, else a placeholder.
std::string DescribeCaught(std::exception_ptr caught);

}  // namespace tk
