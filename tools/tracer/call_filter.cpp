/*
 * An address is tested against the main executable's PT_LOAD ranges, which are gathered on the
 * first query and reused by later ones.
 */
#include "call_filter.h"

#include <link.h>

#include <cstdint>
#include <vector>

namespace qel {

namespace {

struct Range {
    std::uintptr_t begin, end;
};

// The main executable's loaded segments: the first object dl_iterate_phdr reports.
std::vector<Range> program_segments() {
    std::vector<Range> ranges;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *found = static_cast<std::vector<Range> *>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD) continue;
                // Segment addresses are relative to the load bias: with dlpi_addr 0x1000 and
                // p_vaddr 0x200, the range begins at 0x1200.
                std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                found->push_back({begin, begin + segment.p_memsz});
            }
            // A nonzero result stops the iteration, so the libraries that follow add no ranges.
            return 1;
        },
        &ranges);
    return ranges;
}

}  // namespace

bool called_by_program(const void *return_address) {
    static const std::vector<Range> segments = program_segments();
    auto at = reinterpret_cast<std::uintptr_t>(return_address);
    for (const Range &range : segments) {
        if (at >= range.begin && at < range.end) return true;
    }
    return false;
}

}  // namespace qel
