#include "elf_file.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "file_bytes.h"

namespace qel {

namespace {

// A dynamic symbol's name longer than this is taken for a broken string table: it keeps the cost of a
// lookup bounded whatever the table holds.
constexpr std::uint64_t longest_name = 64 * 1024;

// The file's bytes, reached only through ranges checked against their size.  Offsets and sizes are
// 64-bit whatever the host, so that neither a sum nor a product of them wraps before it is checked.
class Image {
  public:
    Image(std::string_view bytes, const std::string &name) : bytes_(bytes), name_(name) {}

    std::uint64_t size() const { return bytes_.size(); }
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size() && length <= size() - offset;
    }
    // Whether `count` entries of `entry_size` bytes from `offset` lie in the file.
    bool holds_table(std::uint64_t offset, std::uint64_t count, std::uint64_t entry_size) const {
        return offset <= size() && (count == 0 || (size() - offset) / count >= entry_size);
    }

    template <typename T>
    T at(std::uint64_t offset) const {
        if (!holds(offset, sizeof(T))) fail("is cut short");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }
    // The NUL-terminated string at `index` of the string table at [table, table + table_size).
    std::string string_at(std::uint64_t table, std::uint64_t table_size, std::uint64_t index) const {
        if (!holds(table, table_size) || index >= table_size) fail("has a broken string table");
        std::string_view rest = bytes_.substr(table + index, std::min(table_size - index, longest_name + 1));
        std::size_t end = rest.find('\0');
        if (end == std::string_view::npos && rest.size() > longest_name) fail("has a broken string table");
        return std::string(rest.substr(0, end));
    }
    [[noreturn]] void fail(const std::string &what) const { throw ElfError(name_ + " " + what); }

  private:
    std::string_view bytes_;
    const std::string &name_;
};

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
    using Shdr = typename Elf::Shdr;
    std::vector<Shdr> sections;
    if (header.e_shnum == 0) return sections;
    if (header.e_shentsize != sizeof(Shdr) ||
        !image.holds_table(header.e_shoff, header.e_shnum, sizeof(Shdr)))
        image.fail("has a broken section header table");
    for (std::uint64_t i = 0; i < header.e_shnum; ++i)
        sections.push_back(image.at<Shdr>(header.e_shoff + i * sizeof(Shdr)));
    return sections;
}

// The section a table's names lie in, which must itself lie in the file.
template <typename Elf>
const typename Elf::Shdr &linked_strings(const Image &image, const std::vector<typename Elf::Shdr> &sections,
                                         const typename Elf::Shdr &table, const char *broken) {
    if (table.sh_link >= sections.size()) image.fail(broken);
    const typename Elf::Shdr &strings = sections[table.sh_link];
    if (!image.holds(strings.sh_offset, strings.sh_size)) image.fail(broken);
    return strings;
}

// How many whole entries the section holds, once all of them are known to lie in the file.
template <typename Entry, typename Shdr>
std::uint64_t entries_in(const Image &image, const Shdr &section, const char *broken) {
    std::uint64_t count = section.sh_size / sizeof(Entry);
    if (!image.holds_table(section.sh_offset, count, sizeof(Entry))) image.fail(broken);
    return count;
}

template <typename Entry, typename Shdr>
Entry entry_at(const Image &image, const Shdr &section, std::uint64_t index) {
    return image.at<Entry>(section.sh_offset + index * sizeof(Entry));
}

template <typename Elf>
void read_symbols(const Image &image, const std::vector<typename Elf::Shdr> &sections,
                  const typename Elf::Shdr &symbols, ElfFile &elf) {
    using Sym = typename Elf::Sym;
    const char *broken = "has a broken symbol table";
    const typename Elf::Shdr &strings = linked_strings<Elf>(image, sections, symbols, broken);
    std::uint64_t count = entries_in<Sym>(image, symbols, broken);
    for (std::uint64_t i = 1; i < count; ++i) {
        auto symbol = entry_at<Sym>(image, symbols, i);
        int binding = ELF32_ST_BIND(symbol.st_info);
        if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
        std::string name = image.string_at(strings.sh_offset, strings.sh_size, symbol.st_name);
        if (symbol.st_shndx == SHN_UNDEF) {
            if (binding == STB_GLOBAL) elf.undefined.insert(name);
        } else if (ELF32_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT) {
            elf.defined.insert(name);
        }
    }
}

template <typename Elf>
void read_dynamic(const Image &image, const std::vector<typename Elf::Shdr> &sections,
                  const typename Elf::Shdr &dynamic, ElfFile &elf) {
    using Dyn = typename Elf::Dyn;
    const char *broken = "has a broken dynamic section";
    const typename Elf::Shdr &strings = linked_strings<Elf>(image, sections, dynamic, broken);
    std::uint64_t count = entries_in<Dyn>(image, dynamic, broken);
    for (std::uint64_t i = 0; i < count; ++i) {
        auto entry = entry_at<Dyn>(image, dynamic, i);
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_SONAME)
            elf.soname = image.string_at(strings.sh_offset, strings.sh_size, entry.d_un.d_val);
        if (entry.d_tag == DT_NEEDED)
            elf.needed.push_back(image.string_at(strings.sh_offset, strings.sh_size, entry.d_un.d_val));
    }
}

// The notes of one PT_NOTE segment: each a 12-byte header, its name, then its descriptor
// and the next note each at the segment's alignment (4, or 8 for some 64-bit notes).  The
// dynamic linker reads no note, so a broken one ends the reading of notes, not of the file.
template <typename Elf>
void read_notes(const Image &image, std::string_view bytes, const typename Elf::Phdr &segment, ElfFile &elf) {
    if (!image.holds(segment.p_offset, segment.p_filesz)) return;
    std::uint64_t align = segment.p_align == 8 ? 8 : 4;
    auto aligned = [align](std::uint64_t offset) { return (offset + align - 1) / align * align; };
    std::uint64_t at = 0, size = segment.p_filesz;
    while (size - at >= 12) {
        std::uint64_t start = segment.p_offset + at;
        auto namesz = image.at<std::uint32_t>(start), descsz = image.at<std::uint32_t>(start + 4);
        auto type = image.at<std::uint32_t>(start + 8);
        std::uint64_t next = aligned(aligned(at + 12 + namesz) + descsz);
        if (next > aligned(size) || !image.holds(start + 12, namesz)) return;
        std::string_view name = bytes.substr(start + 12, namesz);
        elf.notes.push_back({std::string(name.substr(0, name.find('\0'))), type});
        at = next;
    }
}

template <typename Elf>
void read_segments(const Image &image, std::string_view bytes, const typename Elf::Ehdr &header,
                   ElfFile &elf) {
    using Phdr = typename Elf::Phdr;
    if (header.e_phnum == 0) return;
    if (header.e_phentsize != sizeof(Phdr) ||
        !image.holds_table(header.e_phoff, header.e_phnum, sizeof(Phdr)))
        image.fail("has a broken program header table");
    std::vector<Phdr> notes;
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        auto segment = image.at<Phdr>(header.e_phoff + i * sizeof(Phdr));
        if (segment.p_type == PT_NOTE) notes.push_back(segment);
        if (segment.p_type != PT_INTERP) continue;
        if (!image.holds(segment.p_offset, segment.p_filesz)) image.fail("has a broken interpreter");
        std::string_view path = bytes.substr(segment.p_offset, segment.p_filesz);
        elf.interpreter = std::string(path.substr(0, path.find('\0')));
    }
    // Only a library's notes say whose it is; a program's are not read.
    if (!elf.interpreter.empty()) return;
    for (const Phdr &segment : notes) read_notes<Elf>(image, bytes, segment, elf);
}

// The dynamic linker uses the first dynamic symbol table and dynamic section; so does this reader, which
// also keeps a file of many such sections from costing more than one.
template <typename Elf>
ElfFile read_class(const Image &image, std::string_view bytes) {
    auto header = image.at<typename Elf::Ehdr>(0);
    ElfFile elf;
    elf.machine = header.e_machine;
    elf.bits = sizeof(typename Elf::Addr) * 8;
    read_segments<Elf>(image, bytes, header, elf);
    elf.shared_object = header.e_type == ET_DYN && elf.interpreter.empty();
    auto sections = sections_of<Elf>(image, header);
    bool symbols_read = false;
    bool dynamic_read = false;
    for (const auto &section : sections) {
        if (section.sh_type == SHT_DYNSYM && !symbols_read) {
            read_symbols<Elf>(image, sections, section, elf);
            symbols_read = true;
        }
        if (section.sh_type == SHT_DYNAMIC && !dynamic_read) {
            read_dynamic<Elf>(image, sections, section, elf);
            dynamic_read = true;
        }
    }
    return elf;
}

}  // namespace

int elf_class_bits(std::string_view start) {
    if (start.size() <= EI_CLASS || !start.starts_with(ELFMAG)) return 0;
    return start[EI_CLASS] == ELFCLASS64 ? 64 : start[EI_CLASS] == ELFCLASS32 ? 32 : 0;
}

ElfFile parse_elf(std::string_view bytes, const std::string &name) {
    Image image(bytes, name);
    if (bytes.size() < EI_NIDENT || !bytes.starts_with(ELFMAG)) image.fail("is not an ELF file");
    if (bytes[EI_DATA] != ELFDATA2LSB) image.fail("is not a little-endian ELF file");
    int bits = elf_class_bits(bytes);
    if (bits == 64) return read_class<Elf64>(image, bytes);
    if (bits == 32) return read_class<Elf32>(image, bytes);
    image.fail("is neither a 32-bit nor a 64-bit ELF file");
}

ElfFile read_elf(const std::filesystem::path &file) { return parse_elf(read_file(file), file.string()); }

bool ElfFile::carries_note(const std::string &name, std::uint32_t type) const {
    return std::any_of(notes.begin(), notes.end(),
                       [&](const ElfNote &note) { return note.name == name && note.type == type; });
}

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
