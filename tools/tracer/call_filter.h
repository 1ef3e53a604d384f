// Which calls a trace shows: those made by the program itself (the main executable,
// harness included), not those that one runtime library makes of another.
#pragma once

namespace qel {

// True when the return address lies in one of the main executable's loaded segments.
bool called_by_program(const void *return_address);

}  // namespace qel
