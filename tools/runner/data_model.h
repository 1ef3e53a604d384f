// What an expected file may say differently per data model: a value written as
// {lp64 24, ilp32 12} stands for 24 where pointers are 8 bytes (LP64: x86-64, aarch64)
// and for 12 where they are 4 (ILP32: armhf), such as a record's size in a trace or a
// field's offset in R1+{lp64 8, ilp32 4}.  The data model is that of the program run,
// read from its ELF class.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qel {

enum class DataModel { lp64, ilp32 };

// The data model of the ELF file at program; the runner's own when it cannot be read
// as one (a missing program is reported when it is run).
DataModel data_model_of(const std::filesystem::path &program);
DataModel own_data_model();

// The text with every choice replaced by the value for model.  Throws std::runtime_error
// naming source and the line of a choice that is malformed or gives no value for model.
std::string for_data_model(std::string_view text, DataModel model, std::string_view source);

// The file's bytes, for model.
std::string read_for_data_model(const std::filesystem::path &file, DataModel model);

}  // namespace qel
