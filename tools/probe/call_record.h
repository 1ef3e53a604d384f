// How far a case's run got, read from what qelprobe-call recorded (call_protocol.h), and
// the case's own output, parted by the markers from what loading and starting the
// runtime printed.
#pragma once

#include <optional>
#include <string>

#include "process.h"

namespace qel {

struct CallRecord {
    enum class Stage {
        loading,   // main never began: the run ended while the libraries loaded
        starting,  // main began; the run ended starting the runtime or printing before the call
        calling,   // the call was made and did not come back
        returned,  // the call came back
    } stage = Stage::loading;
    std::string returned;  // what came back ("returned 3"), at Stage::returned
    // What the run wrote after the markers, or all it wrote where a marker is missing.
    std::string out;
    std::string err;
};

// record: the record file's bytes, or none when there is no file.
CallRecord read_call_record(const std::optional<std::string> &record, const ProcessResult &run);

}  // namespace qel
