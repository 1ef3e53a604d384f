// Where a trace goes, and which calls it shows: those made by the program itself, not
// those that one runtime library makes of another.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "names.h"

namespace qel {

// True when the return address lies in the main executable (the program and harness).
bool called_by_program(const void *return_address);

// One call made by the program, begun before it is forwarded; a call that ends the run
// still shows, marked "-> exit".
class TracedCall {
  public:
    TracedCall(std::string_view operation, std::initializer_list<std::string> arguments);
    void returned();                         // the call came back with nothing
    void returned(std::string_view result);  // ... with this result
};

Names &names();

std::string render_int(long long value);
std::string render_size(unsigned long long value);
std::string render_char(int value);
std::string render_string(const char *text);

}  // namespace qel
