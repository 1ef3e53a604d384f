// The resident memory a 16-byte record takes, with ten million of them made: the bytes
// the process's resident set grew by, per record, counted in whole pages by the kernel.
// A memory figure, shown beside its goal of 32 bytes (the record, its zero byte and its
// alignment to 16) and never judged.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_record_memory(Table &table, const std::filesystem::path &record_loop);

}  // namespace qel
