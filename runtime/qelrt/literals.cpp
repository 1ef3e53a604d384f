// The read-only segments of every loaded object, read from the dynamic loader once, when
// a string is first checked, and again when an address is not in any of them (an object
// loaded later: that is the failing path anyway).
#include "literals.h"

#include <link.h>

#include <cstdint>

namespace {

struct Segment {
    std::uintptr_t begin, end;
};

constexpr int most_segments = 128;  // beyond these a literal is rejected, never misread
Segment segments[most_segments];
int segment_count = 0;
bool scanned = false;

int add_read_only_segments(dl_phdr_info *info, std::size_t, void *) {
    for (int i = 0; i < info->dlpi_phnum && segment_count < most_segments; ++i) {
        const auto &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) continue;
        std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        segments[segment_count++] = {begin, begin + header.p_memsz};
    }
    return 0;
}

void scan() {
    segment_count = 0;
    dl_iterate_phdr(add_read_only_segments, nullptr);
    scanned = true;
}

const char *end_of_segment_holding(std::uintptr_t address) {
    for (int i = 0; i < segment_count; ++i) {
        if (address >= segments[i].begin && address < segments[i].end) {
            return reinterpret_cast<const char *>(segments[i].end);
        }
    }
    return nullptr;
}

}  // namespace

const char *qelrt_literal_segment_end(const char *address) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    if (!scanned) scan();
    if (const char *end = end_of_segment_holding(at)) return end;
    scan();
    return end_of_segment_holding(at);
}
