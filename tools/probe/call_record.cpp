/*
 * Cuts each stream after its first marker and reads the record front to back, raising the stage
 * one step per line found, so an early return leaves the furthest stage the record proves.
 */
#include "call_record.h"

#include "call_protocol.h"

namespace qel {

namespace {

std::string after_marker(const std::string &stream) {
    std::size_t at = stream.find(probe_protocol::stream_marker);
    if (at == std::string::npos) return stream;
    return stream.substr(at + std::string(probe_protocol::stream_marker).size());
}

}  // namespace

CallRecord read_call_record(const std::optional<std::string> &record, const ProcessResult &run) {
    CallRecord call;
    call.out = after_marker(run.out);
    call.err = after_marker(run.err);
    if (!record || !record->starts_with(probe_protocol::started_line)) return call;
    call.stage = CallRecord::Stage::starting;
    std::string rest = record->substr(std::string(probe_protocol::started_line).size());
    if (!rest.starts_with(probe_protocol::calling_line)) return call;
    call.stage = CallRecord::Stage::calling;
    rest = rest.substr(std::string(probe_protocol::calling_line).size());
    // Only a whole line counts: one cut short was written by a run that ended inside it.
    std::size_t end = rest.find('\n');
    // The newline is sought in what follows the two fixed lines: "started\ncalling\nreturned 3\n"
    // gives "returned 3", while "returned 3" without its newline stays at calling.
    if (!rest.starts_with(probe_protocol::returned_prefix) || end == std::string::npos) return call;
    call.stage = CallRecord::Stage::returned;
    call.returned = rest.substr(0, end);
    return call;
}

}  // namespace qel
