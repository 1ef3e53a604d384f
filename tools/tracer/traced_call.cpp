/*
 * Writes a call's line in two steps: the constructor sends the name and arguments to trace_output,
 * and returned completes the line, giving for example "f(1, 2) = 3".
 */
#include "traced_call.h"

#include "trace_output.h"

namespace qel {

TracedCall::TracedCall(std::string_view operation, std::initializer_list<std::string> arguments) {
    std::string line(operation);
    line += '(';
    const char *separator = "";
    for (const std::string &argument : arguments) {
        line.append(separator).append(argument);
        separator = ", ";
    }
    line += ')';
    trace_output::begin_call(line);
}

void TracedCall::returned() { trace_output::end_call(""); }

void TracedCall::returned(std::string_view result) {
    trace_output::end_call(std::string(" = ").append(result));
}

}  // namespace qel
