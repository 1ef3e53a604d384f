// Loaded objects are read through their program headers: our note in a PT_NOTE
// segment, the object's code in its PT_LOAD segments.  Only failures and strings that
// our storage and the loaded objects' read-only data do not hold come here.
#include "loaded_objects.h"

#include <link.h>

#include <cstddef>
#include <cstdint>

namespace {

// In 64 bits, so that no size read from a note wraps, on any machine.
std::uint64_t align_up(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

// Whether text starts with the size bytes of expected; it is read no further than the
// first byte that differs.
bool starts_with(const char *text, const char *expected, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (text[i] != expected[i]) return false;
    return true;
}

// The descriptor of our note in one PT_NOTE segment, or null.
const std::int32_t *our_note_in(std::uintptr_t at, std::uintptr_t end, std::uintptr_t alignment) {
    while (end - at >= sizeof(ElfW(Nhdr))) {
        const auto *note = reinterpret_cast<const ElfW(Nhdr) *>(at);
        std::uint64_t name_room = align_up(note->n_namesz, alignment);
        std::uint64_t size = sizeof(ElfW(Nhdr)) + name_room + align_up(note->n_descsz, alignment);
        if (size > end - at) return nullptr;  // a note that runs past its segment ends the walk
        const char *name = reinterpret_cast<const char *>(at + sizeof(ElfW(Nhdr)));
        if (note->n_type == qel_note_type && note->n_namesz == sizeof qel_note_name &&
            note->n_descsz == sizeof(std::int32_t) && starts_with(name, qel_note_name, sizeof qel_note_name))
            return reinterpret_cast<const std::int32_t *>(name + name_room);
        at += size;
    }
    return nullptr;
}

const std::int32_t *our_note(const dl_phdr_info &object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const auto &header = object.dlpi_phdr[i];
        if (header.p_type != PT_NOTE) continue;
        std::uintptr_t begin = object.dlpi_addr + header.p_vaddr;
        std::uintptr_t alignment = header.p_align >= 8 ? 8 : 4;
        if (const std::int32_t *descriptor = our_note_in(begin, begin + header.p_memsz, alignment))
            return descriptor;
    }
    return nullptr;
}

const char *file_name(const char *path) {
    const char *name = path;
    for (const char *at = path; *at != '\0'; ++at)
        if (*at == '/') name = at + 1;
    return name;
}

// The console and text libraries make the strings a program hands to the runtime.
bool is_string_maker(const dl_phdr_info &object) {
    if (object.dlpi_name == nullptr) return false;
    const char *name = file_name(object.dlpi_name);
    return starts_with(name, "libtty.so.1", sizeof "libtty.so.1") ||
           starts_with(name, "libtext.so.1", sizeof "libtext.so.1");
}

struct ForeignQuery {
    bool first = true;
    bool found = false;
};

struct KnownObjects {
    bool known;
    unsigned long long adds, subs;  // the loader's counts of objects loaded and unloaded
    bool foreign_strings;
} known{};

int look_for_foreign_maker(dl_phdr_info *object, std::size_t size, void *data) {
    auto &query = *static_cast<ForeignQuery *>(data);
    if (query.first) {
        query.first = false;
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof object->dlpi_subs && known.known &&
            object->dlpi_adds == known.adds && object->dlpi_subs == known.subs) {
            query.found = known.foreign_strings;
            return 1;  // nothing came or went since the last walk
        }
        known = {true, object->dlpi_adds, object->dlpi_subs, false};
    }
    if (is_string_maker(*object) && our_note(*object) == nullptr) {
        known.foreign_strings = query.found = true;
        return 1;
    }
    return 0;
}

// Called for each loaded object until one of ours has an argument being checked.
int look_for_argument(dl_phdr_info *object, std::size_t, void *data) {
    const std::int32_t *descriptor = our_note(*object);
    if (descriptor == nullptr) return 0;
    auto *record = reinterpret_cast<const qel_argument_name *const *>(
        reinterpret_cast<const char *>(descriptor) + *descriptor);
    *static_cast<const qel_argument_name **>(data) = *record;
    return *record != nullptr;
}

}  // namespace

bool qelrt_foreign_strings_possible() {
    ForeignQuery query;
    dl_iterate_phdr(look_for_foreign_maker, &query);
    return query.found;
}

const qel_argument_name *qelrt_argument_being_checked() {
    const qel_argument_name *argument = nullptr;
    dl_iterate_phdr(look_for_argument, &argument);
    return argument;
}
