// A 64-bit library with one header field changed: offsets and sizes that point far past
// the file's end, where a sum of them wraps.  For the tests of every tool that reads
// libraries.
#pragma once

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace crafted_elf {

using Patch = void (*)(std::string &library);

template <typename T>
inline T *at(std::string &bytes, std::uint64_t offset) {
    return reinterpret_cast<T *>(bytes.data() + offset);
}

inline Elf64_Shdr *section_of_type(std::string &library, std::uint32_t type) {
    auto *header = at<Elf64_Ehdr>(library, 0);
    for (int i = 0; i < header->e_shnum; ++i) {
        auto *section = at<Elf64_Shdr>(library, header->e_shoff + i * sizeof(Elf64_Shdr));
        if (section->sh_type == type) return section;
    }
    ADD_FAILURE() << "no section of type " << type;
    return at<Elf64_Shdr>(library, header->e_shoff);
}

// The library's dynamic symbol `name`, or null (a test failure) when it has none.
inline Elf64_Sym *dynamic_symbol(std::string &library, const std::string &name) {
    auto *header = at<Elf64_Ehdr>(library, 0);
    Elf64_Shdr *symbols = section_of_type(library, SHT_DYNSYM);
    auto *strings = at<Elf64_Shdr>(library, header->e_shoff + symbols->sh_link * sizeof(Elf64_Shdr));
    for (std::uint64_t i = 1; i < symbols->sh_size / sizeof(Elf64_Sym); ++i) {
        auto *symbol = at<Elf64_Sym>(library, symbols->sh_offset + i * sizeof(Elf64_Sym));
        if (library.c_str() + strings->sh_offset + symbol->st_name == name) return symbol;
    }
    ADD_FAILURE() << "no dynamic symbol " << name;
    return nullptr;
}

// Gives the dynamic symbol `name` another visibility (STV_HIDDEN, STV_PROTECTED), as a
// library built so would mark it.
inline void set_visibility(std::string &library, const std::string &name, unsigned char visibility) {
    if (Elf64_Sym *symbol = dynamic_symbol(library, name))
        symbol->st_other = static_cast<unsigned char>((symbol->st_other & ~0x3) | visibility);
}

// Makes the library's needed library `name` name the rest of that name past its first
// `skip` bytes ("libc.so.6" less 3 is "c.so.6"): a library no directory holds, with the
// string table and the version needs left as they are.
inline void cut_needed(std::string &library, const std::string &name, std::uint64_t skip) {
    auto *header = at<Elf64_Ehdr>(library, 0);
    Elf64_Shdr *dynamic = section_of_type(library, SHT_DYNAMIC);
    auto *strings = at<Elf64_Shdr>(library, header->e_shoff + dynamic->sh_link * sizeof(Elf64_Shdr));
    for (std::uint64_t i = 0; i < dynamic->sh_size / sizeof(Elf64_Dyn); ++i) {
        auto *entry = at<Elf64_Dyn>(library, dynamic->sh_offset + i * sizeof(Elf64_Dyn));
        if (entry->d_tag != DT_NEEDED || library.c_str() + strings->sh_offset + entry->d_un.d_val != name)
            continue;
        entry->d_un.d_val += skip;
        return;
    }
    ADD_FAILURE() << "no needed library " << name;
}

// Gives the library's first dynamic entry tagged `from` the tag `to`.
inline void retag_dynamic(std::string &library, std::int64_t from, std::int64_t to) {
    Elf64_Shdr *dynamic = section_of_type(library, SHT_DYNAMIC);
    for (std::uint64_t i = 0; i < dynamic->sh_size / sizeof(Elf64_Dyn); ++i) {
        auto *entry = at<Elf64_Dyn>(library, dynamic->sh_offset + i * sizeof(Elf64_Dyn));
        if (entry->d_tag != from) continue;
        entry->d_tag = to;
        return;
    }
    ADD_FAILURE() << "no dynamic entry tagged " << from;
}

// A 32-bit little-endian ELF shared object of `machine` that is a header alone: no
// segment, no section.
inline std::string bare_32_bit_library(std::uint16_t machine) {
    Elf32_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS32;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof header;
    return std::string(reinterpret_cast<const char *>(&header), sizeof header);
}

// Gives the dynamic symbol `name` another binding (STB_WEAK, STB_LOCAL).
inline void set_binding(std::string &library, const std::string &name, unsigned char binding) {
    if (Elf64_Sym *symbol = dynamic_symbol(library, name))
        symbol->st_info = ELF64_ST_INFO(binding, ELF64_ST_TYPE(symbol->st_info));
}

inline constexpr std::uint64_t wraps = 0x7fffffffffffff00;

// Each with the reader's message for it.
inline const std::vector<std::pair<Patch, std::string>> cases = {
    {[](std::string &l) { at<Elf64_Ehdr>(l, 0)->e_shoff = wraps; }, "has a broken section header table"},
    {[](std::string &l) { section_of_type(l, SHT_DYNSYM)->sh_offset = wraps; }, "has a broken symbol table"},
    {[](std::string &l) { section_of_type(l, SHT_DYNSYM)->sh_size = ~std::uint64_t{0}; },
     "has a broken symbol table"},
    {[](std::string &l) {
         auto *strings = section_of_type(l, SHT_STRTAB);
         strings->sh_offset = std::uint64_t{1} << 63;
         strings->sh_size = (std::uint64_t{1} << 63) + 0x100;  // the sum wraps to 0x100
     },
     "has a broken symbol table"},
    {[](std::string &l) { section_of_type(l, SHT_DYNAMIC)->sh_offset = wraps; },
     "has a broken dynamic section"},
    {[](std::string &l) {
         auto *segment = at<Elf64_Phdr>(l, at<Elf64_Ehdr>(l, 0)->e_phoff);
         segment->p_type = PT_INTERP;
         segment->p_offset = ~std::uint64_t{0} - 8;
         segment->p_filesz = 32;
     },
     "has a broken interpreter"},
};

}  // namespace crafted_elf
