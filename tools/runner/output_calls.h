// Which console call of a trace writes a given byte of standard output: the output of
// print, println and printint, call by call, under the forms a run uses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "forms.h"

namespace qel {

struct CallOutput {
    std::string call;       // "println(\"\")", as the trace shows it
    std::size_t start = 0;  // the offset of its first byte in the output
    std::string text;       // what it writes under the forms
};

// None when the byte lies past the console calls' output (in the result line), or when a
// call's output cannot be known from the trace (a string it cut short).
std::optional<CallOutput> call_writing(std::string_view trace, const OutputForms &forms, std::size_t offset);

}  // namespace qel
