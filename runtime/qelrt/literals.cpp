// Literals in the segments of loaded objects, learnt from the dynamic loader: the
// program's read-only segments kept here, every other segment with the loaded objects.
// Of a read-only segment only where its last NUL lies matters: a string that starts at or
// before it ends inside the segment, one that starts after it does not, whatever the
// layout.  A writable segment may change under the program's stores, so a string in one
// is read from its start up to its NUL or the segment's end at every check.
#include "literals.h"

#include <cstddef>

LiteralSpan qelrt_last_literal_span{};

namespace {

constexpr int most_program_segments = 8;  // a program's loads, with room to spare
LoadedSegment program_segments[most_program_segments];
int program_segment_count = 0;
bool program_learnt = false;

bool is_nul(std::uintptr_t address) { return *reinterpret_cast<const char *>(address) == '\0'; }

// Just past the last zero byte from begin to end, or begin when there is none.  Eight
// bytes at a time where they are aligned: a segment may end in many bytes that are not.
std::uintptr_t after_last_nul(std::uintptr_t begin, std::uintptr_t end) {
    std::uintptr_t at = end;
    for (; at > begin && at % 8 != 0; --at)
        if (is_nul(at - 1)) return at;
    for (; at - begin >= 8; at -= 8) {
        std::uint64_t word;
        __builtin_memcpy(&word, reinterpret_cast<const void *>(at - 8), sizeof word);
        if (((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0) break;  // a zero among them
    }
    for (; at > begin; --at)
        if (is_nul(at - 1)) return at;
    return begin;
}

// Where strings that start in a read-only segment end inside it; learnt once.
LiteralSpan terminated_span(LoadedSegment &segment) {
    if (segment.after_last_nul == 0) segment.after_last_nul = after_last_nul(segment.begin, segment.end);
    return {segment.begin, segment.after_last_nul - segment.begin};
}

bool ends_before(std::uintptr_t address, std::uintptr_t end) {
    for (; address < end; ++address)
        if (is_nul(address)) return true;
    return false;
}

LiteralKind kind_in(LoadedSegment &segment, std::uintptr_t address) {
    if (segment.writable)
        return ends_before(address, segment.end) ? LiteralKind::terminated
                                                 : LiteralKind::unterminated_writable;
    if (address - segment.begin < terminated_span(segment).size) return LiteralKind::terminated;
    return LiteralKind::unterminated_read_only;
}

LoadedSegment *known_program_segment(std::uintptr_t address) {
    for (int i = 0; i < program_segment_count; ++i) {
        LoadedSegment &segment = program_segments[i];
        if (address >= segment.begin && address < segment.end) return &segment;
    }
    return nullptr;
}

// What the program's segments learnt so far say of address; a read-only one that holds
// it is the next to look in first.
inline LiteralKind program_kind(std::uintptr_t address) {
    LoadedSegment *segment = known_program_segment(address);
    if (segment == nullptr) return LiteralKind::none;
    LiteralKind kind = kind_in(*segment, address);
    qelrt_last_literal_span = terminated_span(*segment);
    return kind;
}

// Called for the first loaded object only, which the loader reports first: the program.
int learn_program(dl_phdr_info *program, std::size_t, void *) {
    for (int i = 0; i < program->dlpi_phnum && program_segment_count < most_program_segments; ++i) {
        const auto &header = program->dlpi_phdr[i];
        if (qelrt_is_readable_load(header) && (header.p_flags & PF_W) == 0)
            program_segments[program_segment_count++] = qelrt_segment_of(*program, header);
    }
    program_learnt = true;
    return 1;
}

}  // namespace

LiteralKind qelrt_program_literal_kind(const char *string) {
    return program_kind(reinterpret_cast<std::uintptr_t>(string));
}

LiteralKind qelrt_program_literal_kind_once_learnt(const char *string) {
    if (program_learnt) return LiteralKind::none;
    dl_iterate_phdr(learn_program, nullptr);
    return program_kind(reinterpret_cast<std::uintptr_t>(string));
}

LiteralKind qelrt_object_literal_kind(const LoadedObjects &objects, const char *string) {
    auto address = reinterpret_cast<std::uintptr_t>(string);
    LoadedSegment unkept;
    LoadedSegment *segment = qelrt_segment_holding(objects, address, &unkept);
    return segment != nullptr ? kind_in(*segment, address) : LiteralKind::none;
}
