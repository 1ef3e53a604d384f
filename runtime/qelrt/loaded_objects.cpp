// Loaded objects are read through their program headers: our note in a PT_NOTE
// segment, the object's data and code in its PT_LOAD segments.  A header is only
// followed where it leads inside the object's own loaded segments, so that an object
// whose note or notes point elsewhere (the loader takes such a library) is read without
// a fault.  Only failures and strings that our storage and the program's own segments do
// not hold come here.
#include "loaded_objects.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "learnt_pages.h"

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

// Whether the size bytes at address lie inside one readable segment of object (and a
// writable one, when writable is asked).
bool inside_a_segment(const dl_phdr_info &object, std::uintptr_t address, std::uint64_t size, bool writable) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const auto &header = object.dlpi_phdr[i];
        if (!qelrt_is_readable_load(header) || (writable && (header.p_flags & PF_W) == 0)) continue;
        std::uintptr_t begin = object.dlpi_addr + header.p_vaddr;
        if (address - begin < header.p_memsz && size <= header.p_memsz - (address - begin)) return true;
    }
    return false;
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

using ArgumentRecord = const qel_argument_name *const;

// Where our note leads: the object's record of the argument being checked, which lies in
// its writable data; null when the object carries no note of ours that leads there.
ArgumentRecord *our_record(const dl_phdr_info &object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const auto &header = object.dlpi_phdr[i];
        std::uintptr_t begin = object.dlpi_addr + header.p_vaddr;
        if (header.p_type != PT_NOTE || !inside_a_segment(object, begin, header.p_memsz, false)) continue;
        std::uintptr_t alignment = header.p_align >= 8 ? 8 : 4;
        const std::int32_t *descriptor = our_note_in(begin, begin + header.p_memsz, alignment);
        if (descriptor == nullptr) continue;
        auto record = reinterpret_cast<std::uintptr_t>(descriptor) + static_cast<std::uintptr_t>(*descriptor);
        if (record % alignof(ArgumentRecord *) == 0 && inside_a_segment(object, record, sizeof(void *), true))
            return reinterpret_cast<ArgumentRecord *>(record);
    }
    return nullptr;
}

bool holds_a_name(const char (&text)[sizeof qel_argument_name::operation]) {
    for (char c : text)
        if (c == '\0') return true;
    return false;
}

// The argument that record names, when it names one inside the object, each text ending
// in its room.
const qel_argument_name *argument_in(const dl_phdr_info &object, ArgumentRecord *record) {
    const qel_argument_name *argument = *record;
    if (argument == nullptr ||
        !inside_a_segment(object, reinterpret_cast<std::uintptr_t>(argument), sizeof *argument, false))
        return nullptr;
    return holds_a_name(argument->operation) && holds_a_name(argument->argument) ? argument : nullptr;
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

struct Known {
    bool known;
    unsigned long long adds, subs;  // the loader's counts of objects loaded and unloaded
    LoadedObjects objects;
} known{};

// The segments of every loaded object, in the order of their addresses, as many as a
// learnt page holds: mapped at the first walk, and where it cannot be, every search walks.
struct Segments {
    int count;
    bool all_kept;  // every readable segment is in kept
    LoadedSegment kept[(qelrt_learnt_page_size - 16) / sizeof(LoadedSegment)];
};
static_assert(sizeof(Segments) <= qelrt_learnt_page_size);
Segments *segments = nullptr;
bool segments_tried = false;

bool keeps_segments() {
    if (!segments_tried) {
        segments_tried = true;
        segments = static_cast<Segments *>(qelrt_map_learnt_page());
    }
    return segments != nullptr;
}

struct Refresh {
    bool first = true;
};

// Segments never overlap: the one that may hold an address is the last that begins at or
// before it.
void insert_in_order(const LoadedSegment &segment) {
    int at = segments->count++;
    for (; at > 0 && segments->kept[at - 1].begin > segment.begin; --at)
        segments->kept[at] = segments->kept[at - 1];
    segments->kept[at] = segment;
}

LoadedSegment *kept_segment_holding(std::uintptr_t address) {
    if (segments == nullptr) return nullptr;
    int low = 0, high = segments->count;  // the segments before low begin at or before address
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (segments->kept[middle].begin <= address)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0) return nullptr;
    LoadedSegment &segment = segments->kept[low - 1];
    return address < segment.end ? &segment : nullptr;
}

void keep_segments_of(const dl_phdr_info &object) {
    if (segments == nullptr) return;
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const auto &header = object.dlpi_phdr[i];
        if (!qelrt_is_readable_load(header)) continue;
        if (segments->count == static_cast<int>(std::size(segments->kept))) {
            segments->all_kept = false;
            return;
        }
        insert_in_order(qelrt_segment_of(object, header));
    }
}

bool has_counts(std::size_t size) {
    return size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(dl_phdr_info::dlpi_subs);
}

// Called for each loaded object: the first tells whether anything came or went.
int learn_object(dl_phdr_info *object, std::size_t size, void *data) {
    auto &refresh = *static_cast<Refresh *>(data);
    if (refresh.first) {
        refresh.first = false;
        bool counted = has_counts(size);
        if (counted && known.known && object->dlpi_adds == known.adds && object->dlpi_subs == known.subs)
            return 1;
        known.known = counted;
        if (counted) known.adds = object->dlpi_adds, known.subs = object->dlpi_subs;
        known.objects = {false};
        if (keeps_segments()) *segments = {0, true, {}};
    }
    keep_segments_of(*object);
    if (is_string_maker(*object) && our_record(*object) == nullptr) known.objects.foreign_strings = true;
    return 0;
}

struct Search {
    std::uintptr_t address;
    LoadedSegment found;
    bool holds;
};

// Called for each loaded object until one holds the address, where the table had no
// room for every segment (or none could be had).
int search_object(dl_phdr_info *object, std::size_t, void *data) {
    auto &search = *static_cast<Search *>(data);
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const auto &header = object->dlpi_phdr[i];
        if (!qelrt_is_readable_load(header)) continue;
        LoadedSegment segment = qelrt_segment_of(*object, header);
        if (search.address - segment.begin >= segment.end - segment.begin) continue;
        search.found = segment;
        return search.holds = true;
    }
    return 0;
}

// Called for each loaded object until one of ours has an argument being checked.
int look_for_argument(dl_phdr_info *object, std::size_t, void *data) {
    ArgumentRecord *record = our_record(*object);
    if (record == nullptr) return 0;
    const qel_argument_name *argument = argument_in(*object, record);
    *static_cast<const qel_argument_name **>(data) = argument;
    return argument != nullptr;
}

}  // namespace

bool qelrt_is_readable_load(const ElfW(Phdr) & header) {
    return header.p_type == PT_LOAD && (header.p_flags & PF_R) != 0 && header.p_memsz != 0;
}

LoadedSegment qelrt_segment_of(const dl_phdr_info &object, const ElfW(Phdr) & header) {
    std::uintptr_t begin = object.dlpi_addr + header.p_vaddr;
    return {begin, begin + header.p_memsz, (header.p_flags & PF_W) != 0, 0};
}

const LoadedObjects &qelrt_loaded_objects() {
    Refresh refresh;
    dl_iterate_phdr(learn_object, &refresh);
    return known.objects;
}

LoadedSegment *qelrt_segment_holding(const LoadedObjects &, std::uintptr_t address, LoadedSegment *unkept) {
    if (LoadedSegment *segment = kept_segment_holding(address)) return segment;
    if (segments != nullptr && segments->all_kept) return nullptr;
    Search search{address, {}, false};
    dl_iterate_phdr(search_object, &search);
    if (!search.holds) return nullptr;
    *unkept = search.found;
    return unkept;
}

const qel_argument_name *qelrt_argument_being_checked() {
    const qel_argument_name *argument = nullptr;
    dl_iterate_phdr(look_for_argument, &argument);
    return argument;
}
