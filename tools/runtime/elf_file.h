// What the dynamic linker reads of an ELF file (32 or 64 bits, of any machine): its type, SONAME, needed
// libraries, interpreter and dynamic symbols.  Read from the file, without loading it, so that no code of a
// library under test runs in the tool.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qel {

struct ElfFile {
    int machine = 0;  // e_machine: EM_X86_64, EM_AARCH64, EM_ARM
    int bits = 64;
    bool shared_object = false;  // ET_DYN without an interpreter: a library, not a program
    std::string soname;          // empty: none
    std::string interpreter;     // a program's dynamic linker; empty for a library
    std::vector<std::string> needed;
    std::set<std::string> defined;    // dynamic symbols it defines (functions and data)
    std::set<std::string> undefined;  // dynamic symbols it takes from others

    // Whether this machine runs it without an emulator.
    bool runs_here() const;
};

// Throws std::runtime_error saying why the file is not a little-endian ELF file it can read.
ElfFile read_elf(const std::filesystem::path &file);

}  // namespace qel
