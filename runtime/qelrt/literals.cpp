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

Segment segment_of(const dl_phdr_info &object, const ElfW(Phdr) & header) {
    std::uintptr_t begin = object.dlpi_addr + header.p_vaddr;
    std::uintptr_t end = begin + header.p_memsz;
    std::uintptr_t after_nul = end;  // bytes past the file's are zero
    if (header.p_filesz >= header.p_memsz) {
        while (after_nul > begin && *reinterpret_cast<const char *>(after_nul - 1) != '\0') --after_nul;
    }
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
    if (is_program && !program_learnt) learn_program(*object);
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const auto &header = object->dlpi_phdr[i];
        std::uintptr_t begin = object->dlpi_addr + header.p_vaddr;
        if (!is_read_only_load(header) || query.address - begin >= header.p_memsz) continue;
        Segment segment = segment_of(*object, header);
        if (is_program) qelrt_last_literal_span = segment.terminated;
        query.kind = kind_in(segment, query.address);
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
