/*
 * Reads from an ELF file what is needed to match programs with libraries: machine, word size,
 * interpreter, soname, needed libraries, and dynamic symbols defined and undefined. read_elf
 * checks the identification bytes and picks the 32-bit or 64-bit layout for read_class, which
 * walks the program headers and then the sections. The readers share one Image of the file and
 * each fills its own fields of the ElfFile. Malformed input ends in a std::runtime_error that
 * starts with the file's path.
 */
#include "elf_file.h"

#include <elf.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "file_bytes.h"

namespace qel {

namespace {

// Holds the whole file in memory. The view from bytes() points into it and must not outlive the
// Image.
class Image {
  public:
    Image(const std::filesystem::path &file) : file_(file), bytes_(read_file(file)) {}

    template <typename T>
    T at(std::size_t offset) const {
        // The offset is compared first, so the subtraction cannot wrap. A 64-bit header takes 64
        // bytes, so a file of 60 fails here.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) fail("is cut short");
        T value;
        // Copied instead of cast, because an offset in the file need not be aligned for T.
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }
    std::string string_at(std::size_t table, std::size_t table_size, std::size_t index) const {
        if (index >= table_size || table + table_size > bytes_.size()) fail("has a broken string table");
        // The view ends with the table, so a string without a terminating zero stops there and
        // does not run into the bytes after it.
        std::string_view rest(bytes_.data() + table + index, table_size - index);
        return std::string(rest.substr(0, rest.find('\0')));
    }
    std::string_view bytes() const { return bytes_; }
    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error(file_.string() + " " + what);
    }

  private:
    std::filesystem::path file_;
    std::string bytes_;
};

// Elf32 and Elf64 give the two layouts the same type names, so each reader is written once as a
// template. The field names already agree in elf.h.
struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Shdr = Elf32_Shdr;
    using Phdr = Elf32_Phdr;
    using Sym = Elf32_Sym;
    using Dyn = Elf32_Dyn;
    using Addr = Elf32_Addr;
};

struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Shdr = Elf64_Shdr;
    using Phdr = Elf64_Phdr;
    using Sym = Elf64_Sym;
    using Dyn = Elf64_Dyn;
    using Addr = Elf64_Addr;
};

template <typename Elf>
std::vector<typename Elf::Shdr> sections_of(const Image &image, const typename Elf::Ehdr &header) {
    std::vector<typename Elf::Shdr> sections;
    for (std::size_t i = 0; i < header.e_shnum; ++i)
        sections.push_back(image.at<typename Elf::Shdr>(header.e_shoff + i * sizeof(typename Elf::Shdr)));
    return sections;
}

template <typename Elf>
void read_symbols(const Image &image, const std::vector<typename Elf::Shdr> &sections,
                  const typename Elf::Shdr &symbols, ElfFile &elf) {
    // For a dynamic symbol table, sh_link is the index of the section with its names, so it must
    // be checked before it is used as an index.
    if (symbols.sh_link >= sections.size()) image.fail("has a broken symbol table");
    const typename Elf::Shdr &strings = sections[symbols.sh_link];
    // Starts at the second entry, since the first of an ELF symbol table is reserved and names
    // nothing. An incomplete entry at the end is not read.
    for (std::size_t offset = sizeof(typename Elf::Sym);
         offset + sizeof(typename Elf::Sym) <= symbols.sh_size; offset += sizeof(typename Elf::Sym)) {
        auto symbol = image.at<typename Elf::Sym>(symbols.sh_offset + offset);
        // The ELF32 macros serve both classes, as st_info and st_other are encoded alike in each.
        int binding = ELF32_ST_BIND(symbol.st_info);
        if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
        std::string name = image.string_at(strings.sh_offset, strings.sh_size, symbol.st_name);
        if (symbol.st_shndx == SHN_UNDEF) {
            // A weak reference may stay unresolved when a program is loaded, so it is not recorded
            // as something a library has to supply.
            if (binding == STB_GLOBAL) elf.undefined.insert(name);
        } else if (ELF32_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT) {
            elf.defined.insert(name);
        }
    }
}

template <typename Elf>
void read_dynamic(const Image &image, const std::vector<typename Elf::Shdr> &sections,
                  const typename Elf::Shdr &dynamic, ElfFile &elf) {
    if (dynamic.sh_link >= sections.size()) image.fail("has a broken dynamic section");
    const typename Elf::Shdr &strings = sections[dynamic.sh_link];
    for (std::size_t offset = 0; offset + sizeof(typename Elf::Dyn) <= dynamic.sh_size;
         offset += sizeof(typename Elf::Dyn)) {
        auto entry = image.at<typename Elf::Dyn>(dynamic.sh_offset + offset);
        // DT_NULL ends the dynamic array, and the section can have unused entries after it.
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_SONAME)
            elf.soname = image.string_at(strings.sh_offset, strings.sh_size, entry.d_un.d_val);
        // Appended in the order of the entries, which is the order the dynamic linker searches
        // them in.
        if (entry.d_tag == DT_NEEDED)
            elf.needed.push_back(image.string_at(strings.sh_offset, strings.sh_size, entry.d_un.d_val));
    }
}

template <typename Elf>
void read_interpreter(const Image &image, const typename Elf::Ehdr &header, ElfFile &elf) {
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        auto segment = image.at<typename Elf::Phdr>(header.e_phoff + i * sizeof(typename Elf::Phdr));
        if (segment.p_type != PT_INTERP) continue;
        if (segment.p_offset + segment.p_filesz > image.bytes().size())
            image.fail("has a broken interpreter");
        std::string_view path = image.bytes().substr(segment.p_offset, segment.p_filesz);
        // The stored path includes its terminating zero, which is cut off here.
        elf.interpreter = std::string(path.substr(0, path.find('\0')));
    }
}

template <typename Elf>
ElfFile read_class(const Image &image) {
    auto header = image.at<typename Elf::Ehdr>(0);
    ElfFile elf;
    elf.machine = header.e_machine;
    // The size of an address tells the class: 4 bytes give 32, 8 bytes give 64.
    elf.bits = sizeof(typename Elf::Addr) * 8;
    read_interpreter<Elf>(image, header, elf);
    // Position-independent executables have type ET_DYN too; the interpreter tells them from
    // libraries, so read_interpreter must run first.
    elf.shared_object = header.e_type == ET_DYN && elf.interpreter.empty();
    auto sections = sections_of<Elf>(image, header);
    for (const auto &section : sections) {
        // Looks at the dynamic symbols, not the full symbol table, which stripping can remove.
        if (section.sh_type == SHT_DYNSYM) read_symbols<Elf>(image, sections, section, elf);
        if (section.sh_type == SHT_DYNAMIC) read_dynamic<Elf>(image, sections, section, elf);
    }
    return elf;
}

}  // namespace

ElfFile read_elf(const std::filesystem::path &file) {
    Image image(file);
    std::string_view bytes = image.bytes();
    // EI_DATA comes after EI_CLASS, so a size beyond it makes both bytes readable below.
    if (!bytes.starts_with(ELFMAG) || bytes.size() <= EI_DATA) image.fail("is not an ELF file");
    // Image::at copies bytes without swapping them, so a big-endian file's fields would come out
    // wrong on a little-endian host.
    if (bytes[EI_DATA] != ELFDATA2LSB) image.fail("is not a little-endian ELF file");
    if (bytes[EI_CLASS] == ELFCLASS64) return read_class<Elf64>(image);
    if (bytes[EI_CLASS] == ELFCLASS32) return read_class<Elf32>(image);
    // fail does not return, so the function needs no return value here.
    image.fail("is neither a 32-bit nor a 64-bit ELF file");
}

// Compares with the architecture this code is built for: in an x86-64 build a 32-bit x86 file
// gives false. A build for an architecture not listed gives false for every file.
bool ElfFile::runs_here() const {
#if defined(__x86_64__)
    return machine == EM_X86_64;
#elif defined(__aarch64__)
    return machine == EM_AARCH64;
#elif defined(__arm__)
    return machine == EM_ARM;
#else
    return false;
#endif
}

}  // namespace qel
