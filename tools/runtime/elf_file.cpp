#include "elf_file.h"

#include <elf.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "file_bytes.h"

namespace qel {

namespace {

class Image {
  public:
    Image(const std::filesystem::path &file) : file_(file), bytes_(read_file(file)) {}

    template <typename T>
    T at(std::size_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) fail("is cut short");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }
    std::string string_at(std::size_t table, std::size_t table_size, std::size_t index) const {
        if (index >= table_size || table + table_size > bytes_.size()) fail("has a broken string table");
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

std::vector<Elf64_Shdr> sections_of(const Image &image, const Elf64_Ehdr &header) {
    std::vector<Elf64_Shdr> sections;
    for (std::size_t i = 0; i < header.e_shnum; ++i)
        sections.push_back(image.at<Elf64_Shdr>(header.e_shoff + i * sizeof(Elf64_Shdr)));
    return sections;
}

void read_symbols(const Image &image, const std::vector<Elf64_Shdr> &sections, const Elf64_Shdr &symbols,
                  ElfFile &elf) {
    if (symbols.sh_link >= sections.size()) image.fail("has a broken symbol table");
    const Elf64_Shdr &strings = sections[symbols.sh_link];
    for (std::size_t offset = sizeof(Elf64_Sym); offset + sizeof(Elf64_Sym) <= symbols.sh_size;
         offset += sizeof(Elf64_Sym)) {
        auto symbol = image.at<Elf64_Sym>(symbols.sh_offset + offset);
        int binding = ELF64_ST_BIND(symbol.st_info);
        if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
        std::string name = image.string_at(strings.sh_offset, strings.sh_size, symbol.st_name);
        if (symbol.st_shndx == SHN_UNDEF) {
            if (binding == STB_GLOBAL) elf.undefined.insert(name);
        } else if (ELF64_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT) {
            elf.defined.insert(name);
        }
    }
}

void read_dynamic(const Image &image, const std::vector<Elf64_Shdr> &sections, const Elf64_Shdr &dynamic,
                  ElfFile &elf) {
    if (dynamic.sh_link >= sections.size()) image.fail("has a broken dynamic section");
    const Elf64_Shdr &strings = sections[dynamic.sh_link];
    for (std::size_t offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic.sh_size; offset += sizeof(Elf64_Dyn)) {
        auto entry = image.at<Elf64_Dyn>(dynamic.sh_offset + offset);
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_SONAME)
            elf.soname = image.string_at(strings.sh_offset, strings.sh_size, entry.d_un.d_val);
        if (entry.d_tag == DT_NEEDED)
            elf.needed.push_back(image.string_at(strings.sh_offset, strings.sh_size, entry.d_un.d_val));
    }
}

void read_interpreter(const Image &image, const Elf64_Ehdr &header, ElfFile &elf) {
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        auto segment = image.at<Elf64_Phdr>(header.e_phoff + i * sizeof(Elf64_Phdr));
        if (segment.p_type != PT_INTERP) continue;
        if (segment.p_offset + segment.p_filesz > image.bytes().size())
            image.fail("has a broken interpreter");
        std::string_view path = image.bytes().substr(segment.p_offset, segment.p_filesz);
        elf.interpreter = std::string(path.substr(0, path.find('\0')));
    }
}

}  // namespace

ElfFile read_elf(const std::filesystem::path &file) {
    Image image(file);
    if (!image.bytes().starts_with(ELFMAG)) image.fail("is not an ELF file");
    auto header = image.at<Elf64_Ehdr>(0);
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_machine != EM_X86_64) {
        image.fail("is not a 64-bit x86-64 ELF file");
    }
    ElfFile elf;
    read_interpreter(image, header, elf);
    elf.shared_object = header.e_type == ET_DYN && elf.interpreter.empty();
    auto sections = sections_of(image, header);
    for (const auto &section : sections) {
        if (section.sh_type == SHT_DYNSYM) read_symbols(image, sections, section, elf);
        if (section.sh_type == SHT_DYNAMIC) read_dynamic(image, sections, section, elf);
    }
    return elf;
}

}  // namespace qel
