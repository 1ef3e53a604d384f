// The read-only segments of loaded objects, learnt from the dynamic loader one object at
// a time: the first time an address in an object is checked, all that object's
// read-only segments are remembered (the program itself comes first, so a program's
// literals cost one short walk).  A segment whose last byte is zero ends every string
// that starts in it; only in others is a string's NUL looked for.
#include "literals.h"

#include <link.h>

#include <cstdint>

LiteralSegment qelrt_last_literal_segment{};

namespace {

constexpr int most_segments = 16;  // when full, what was learnt is forgotten and learnt again
LiteralSegment segments[most_segments];
int segment_count = 0;

bool holds(const LiteralSegment &segment, std::uintptr_t address) {
    return address >= segment.begin && address < segment.end;
}

const LiteralSegment *known_segment_holding(std::uintptr_t address) {
    if (holds(qelrt_last_literal_segment, address)) return &qelrt_last_literal_segment;
    for (int i = 0; i < segment_count; ++i) {
        if (holds(segments[i], address)) return &(qelrt_last_literal_segment = segments[i]);
    }
    return nullptr;
}

bool is_read_only_load(const ElfW(Phdr) & header) {
    return header.p_type == PT_LOAD && (header.p_flags & PF_W) == 0;
}

bool object_holds(const dl_phdr_info &object, std::uintptr_t address) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const auto &header = object.dlpi_phdr[i];
        std::uintptr_t begin = object.dlpi_addr + header.p_vaddr;
        if (is_read_only_load(header) && address >= begin && address - begin < header.p_memsz) return true;
    }
    return false;
}

// Called for each loaded object until one holds the address: remembers its segments.
int learn_object_holding(dl_phdr_info *object, std::size_t, void *address) {
    if (!object_holds(*object, reinterpret_cast<std::uintptr_t>(address))) return 0;
    if (segment_count + object->dlpi_phnum > most_segments) {
        segment_count = 0;
        qelrt_last_literal_segment = {};
    }
    for (int i = 0; i < object->dlpi_phnum && segment_count < most_segments; ++i) {
        const auto &header = object->dlpi_phdr[i];
        if (!is_read_only_load(header) || header.p_memsz == 0) continue;
        std::uintptr_t begin = object->dlpi_addr + header.p_vaddr;
        std::uintptr_t end = begin + header.p_memsz;
        bool ends_in_zero =
            header.p_filesz < header.p_memsz || *reinterpret_cast<const char *>(end - 1) == '\0';
        segments[segment_count++] = {begin, end, ends_in_zero};
    }
    return 1;
}

bool has_nul_before(const char *string, std::uintptr_t end) {
    for (const char *at = string; reinterpret_cast<std::uintptr_t>(at) < end; ++at) {
        if (*at == '\0') return true;
    }
    return false;
}

}  // namespace

LiteralKind qelrt_literal_kind(const char *string, bool learn) {
    auto address = reinterpret_cast<std::uintptr_t>(string);
    const LiteralSegment *segment = known_segment_holding(address);
    if (segment == nullptr && learn) {
        dl_iterate_phdr(learn_object_holding, const_cast<char *>(string));
        segment = known_segment_holding(address);
    }
    if (segment == nullptr) return LiteralKind::none;
    if (segment->ends_in_zero || has_nul_before(string, segment->end)) return LiteralKind::terminated;
    return LiteralKind::unterminated;
}
