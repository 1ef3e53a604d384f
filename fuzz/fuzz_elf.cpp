// The ELF reader on arbitrary bytes: it either reads them or refuses them with its own
// error, never by a fault, an abort or another exception (any of those ends the fuzzer).
// What it reads stays within the input: no name is longer than the input itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "elf_file.h"

namespace {

void check_names(const qel::ElfFile &elf, std::size_t size) {
    FUZZ_CHECK(elf.soname.size() <= size);
    FUZZ_CHECK(elf.interpreter.size() <= size);
    for (const auto &name : elf.needed) FUZZ_CHECK(name.size() <= size);
    for (const auto &name : elf.defined) FUZZ_CHECK(name.size() <= size);
    for (const auto &name : elf.undefined) FUZZ_CHECK(name.size() <= size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    try {
        qel::ElfFile elf = qel::parse_elf(bytes, "input");
        FUZZ_CHECK(elf.bits == 32 || elf.bits == 64);
        FUZZ_CHECK(!elf.shared_object || elf.interpreter.empty());
        check_names(elf, size);
    } catch (const qel::ElfError &error) {
        FUZZ_CHECK(std::string_view(error.what()).starts_with("input "));
    }
    return 0;
}
