// The read-only segments of loaded objects, learnt from the dynamic loader.  Of each
// segment only where its last NUL lies matters: a string that starts at or before it
// ends inside the segment, one that starts after it does not, whatever the layout.
#include "literals.h"

#include <link.h>

#include <cstddef>

LiteralSpan qelrt_last_literal_span{};

namespace {

struct Segment {
    std::uintptr_t begin, end;
    LiteralSpan terminated;
};

constexpr int most_program_segments = 8;  // a program's read-only loads, with room to spare
Segment program_segments[most_program_segments];
int program_segment_count = 0;
bool program_learnt = false;

// Execute-only segments are left out: reading them would fault.
bool is_read_only_load(const ElfW(Phdr) & header) {
    return header.p_type == PT_LOAD && (header.p_flags & PF_R) != 0 && (header.p_flags & PF_W) == 0 &&
           header.p_memsz != 0;
}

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

Segment segment_of(const dl_phdr_info &object, const ElfW(Phdr) & header) {
    std::uintptr_t begin = object.dlpi_addr + header.p_vaddr;
    std::uintptr_t end = begin + header.p_memsz;
    // Bytes past the file's are zero.
    std::uintptr_t after_nul = header.p_filesz < header.p_memsz ? end : after_last_nul(begin, end);
    return {begin, end, {begin, after_nul - begin}};
}

LiteralKind kind_in(const Segment &segment, std::uintptr_t address) {
    if (address - segment.begin < segment.terminated.size) return LiteralKind::terminated;
    return LiteralKind::unterminated;
}

const Segment *known_program_segment(std::uintptr_t address) {
    for (int i = 0; i < program_segment_count; ++i) {
        const Segment &segment = program_segments[i];
        if (address >= segment.begin && address < segment.end) return &segment;
    }
    return nullptr;
}

void learn_program(const dl_phdr_info &program) {
    for (int i = 0; i < program.dlpi_phnum && program_segment_count < most_program_segments; ++i) {
        if (is_read_only_load(program.dlpi_phdr[i]))
            program_segments[program_segment_count++] = segment_of(program, program.dlpi_phdr[i]);
    }
    program_learnt = true;
}

struct Query {
    std::uintptr_t address;
    LiteralKind kind;
    bool in_program;  // the next object reported is the program: the loader reports it first
};

// Called for each loaded object until one holds the address.
int look_in_object(dl_phdr_info *object, std::size_t, void *data) {
    auto &query = *static_cast<Query *>(data);
    bool is_program = query.in_program;
    query.in_program = false;
    if (is_program && !program_learnt) {
        learn_program(*object);
        if (const Segment *segment = known_program_segment(query.address)) {
            qelrt_last_literal_span = segment->terminated;
            query.kind = kind_in(*segment, query.address);
            return 1;
        }
    }
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const auto &header = object->dlpi_phdr[i];
        std::uintptr_t begin = object->dlpi_addr + header.p_vaddr;
        if (!is_read_only_load(header) || query.address - begin >= header.p_memsz) continue;
        query.kind = kind_in(segment_of(*object, header), query.address);
        return 1;
    }
    return 0;
}

}  // namespace

LiteralKind qelrt_program_literal_kind(const char *string) {
    auto address = reinterpret_cast<std::uintptr_t>(string);
    const Segment *segment = known_program_segment(address);
    if (segment == nullptr) return LiteralKind::none;
    qelrt_last_literal_span = segment->terminated;
    return kind_in(*segment, address);
}

LiteralKind qelrt_literal_kind(const char *string) {
    if (LiteralKind kind = qelrt_program_literal_kind(string); kind != LiteralKind::none) return kind;
    Query query{reinterpret_cast<std::uintptr_t>(string), LiteralKind::none, true};
    dl_iterate_phdr(look_in_object, &query);
    return query.kind;
}
