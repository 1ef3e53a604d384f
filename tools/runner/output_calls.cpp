/*
 * Finds the call behind a byte of standard output by rendering the trace's console calls in order
 * and adding up their lengths.
 */
#include "output_calls.h"

#include "trace_calls.h"

namespace qel {

namespace {

bool is_console_output(const TraceCall &call) {
    return call.operation == "print" || call.operation == "println" || call.operation == "printint";
}

}  // namespace

std::optional<CallOutput> call_writing(std::string_view trace, const OutputForms &forms, std::size_t offset) {
    std::size_t at = 0;
    for (const TraceCall &call : calls_of(trace)) {
        if (!is_console_output(call)) continue;
        std::string text = call.call_text();
        auto segments = console_output_of(text);
        if (!segments) return std::nullopt;
        std::string written = render(*segments, forms);
        // With outputs of 3 and 5 bytes, offset 4 passes the first call and falls in the second,
        // which starts at 3.
        if (offset < at + written.size()) return CallOutput{text, at, written};
        at += written.size();
    }
    return std::nullopt;
}

}  // namespace qel
