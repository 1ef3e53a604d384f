// A copy of a library whose PT_NOTE headers point where nothing of it is mapped: the
// loader takes such a library, and whatever reads its notes must not fault.  In the
// word size of the build, so that it serves every target.
#pragma once

#include <link.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"

namespace notes_elsewhere {

// Where the notes are moved: 1 GiB past the library's start, outside anything it maps.
inline constexpr ElfW(Addr) far_away = 0x40000000;

inline void copy(const std::filesystem::path &library, const std::filesystem::path &copy) {
    std::string bytes = qel::read_file(library);
    auto *header = reinterpret_cast<ElfW(Ehdr) *>(bytes.data());
    for (int i = 0; i < header->e_phnum; ++i) {
        auto *segment =
            reinterpret_cast<ElfW(Phdr) *>(bytes.data() + header->e_phoff + i * header->e_phentsize);
        if (segment->p_type == PT_NOTE) segment->p_vaddr = segment->p_paddr = far_away;
    }
    qel::write_file(copy, bytes);
}

}  // namespace notes_elsewhere
