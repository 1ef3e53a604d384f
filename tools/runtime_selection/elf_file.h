// What the dynamic linker reads of an ELF file (32 or 64 bits, of any machine): its type, SONAME, needed
// libraries, interpreter and dynamic symbols.  Read from the file, without loading it, so that no code of a
// library under test runs in the tool.  Every offset and size the file gives is checked against the file's
// own size before it is used, so a crafted file can only be refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// A note the file carries in a PT_NOTE segment: its owner's name and its type.
struct ElfNote {
    std::string name;
    std::uint32_t type = 0;
};

struct ElfFile {
    int machine = 0;  // e_machine: EM_X86_64, EM_AARCH64, EM_ARM
    int bits = 64;
    bool shared_object = false;  // ET_DYN without an interpreter: a library, not a program
    std::string soname;          // empty: none
    std::string interpreter;     // a program's dynamic linker; empty for a library
    std::vector<std::string> needed;
    std::set<std::string> defined;    // dynamic symbols it defines (functions and data)
    std::set<std::string> undefined;  // dynamic symbols it takes from others
    std::vector<ElfNote> notes;       // a library's, in its loaded note segments; a program's are not read

    bool carries_note(const std::string &name, std::uint32_t type) const;

    // Whether this machine runs it without an emulator.
    bool runs_here() const;
};

// Why bytes are not an ELF file the reader can read: "NAME is cut short".
struct ElfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws ElfError saying why the bytes are not a little-endian ELF file it can read; `name` starts the
// message.
ElfFile parse_elf(std::string_view bytes, const std::string &name);

// 32 or 64 when the bytes begin an ELF file of that class, 0 otherwise: the one reading
// of the class byte, for the reader and for whoever needs only the class.
int elf_class_bits(std::string_view start);

// Throws ElfError as parse_elf does, and std::runtime_error when the file cannot be read (not a regular
// file, larger than the reader takes).
ElfFile read_elf(const std::filesystem::path &file);

}  // namespace qel
