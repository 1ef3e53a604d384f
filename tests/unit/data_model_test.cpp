// Expected files that differ per data model: each choice resolves to the value for the
// program's data model, read from its ELF class; other braces stay; bad choices are named.
#include "data_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "file_bytes.h"
#include "temporary_directory.h"

namespace {

using qel::DataModel;

// The start of an ELF file of that class (1: 32-bit, 2: 64-bit), little-endian.
std::string elf_header(char elf_class) { return std::string{'\x7f', 'E', 'L', 'F', elf_class, 1, 1}; }

TEST(DataModel, ChoicesResolveToTheProgramsDataModel) {
    // The two choices give their models in opposite orders, so a value has to be found by its name
    // and not by its place. The last line holds braces with no value after the name, or nothing at
    // all, and must come out unchanged under both models.
    const std::string trace =
        "qel_alloc({lp64 24, ilp32 12}) = R1\n"
        "qel_deref(R1+{ilp32 4, lp64 8}) = R1+{lp64 8, ilp32 4}\n"
        "print(\"{lp64} {}\")\n";
    EXPECT_EQ(qel::for_data_model(trace, DataModel::lp64, "trace"),
              "qel_alloc(24) = R1\nqel_deref(R1+8) = R1+8\nprint(\"{lp64} {}\")\n");
    EXPECT_EQ(qel::for_data_model(trace, DataModel::ilp32, "trace"),
              "qel_alloc(12) = R1\nqel_deref(R1+4) = R1+4\nprint(\"{lp64} {}\")\n");
}

TEST(DataModel, BadChoicesNameTheFileAndLine) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"a\n{lp64 8}\n", "trace:2: {lp64 8}: no value for this data model"},
        {"{lp64 8, ilp16 2}",
         "trace:1: {lp64 8, ilp16 2}: 'ilp16 2' is not a data model (lp64, ilp32) and a value"},
        {"{lp64 8, ilp32 4\n}", "trace:1: a data model choice without its '}'"},
    };
    for (const auto &c : cases) {
        try {
            qel::for_data_model(c.text, DataModel::ilp32, "trace");
            // Reached when the call returns; without it a bad choice that is accepted would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(DataModel, ComesFromTheElfClass) {
    qel::TemporaryDirectory scratch("data-model");
    const struct {
        std::string header;
        DataModel model;
    } cases[] = {
        {elf_header(1), DataModel::ilp32},
        {elf_header(2), DataModel::lp64},
        {"#!/bin/sh\n", qel::own_data_model()},
    };
    // The same path is rewritten in each round, so the answer has to come from the file's present
    // bytes. A script has no ELF class and takes the model of the test program itself.
    for (const auto &c : cases) {
        auto file = scratch.path() / "program";
        qel::write_file(file, c.header);
        EXPECT_EQ(qel::data_model_of(file), c.model) << c.header;
    }
    // A file that does not exist is no error here: it gets the same answer as one that is not ELF.
    EXPECT_EQ(qel::data_model_of(scratch.path() / "missing"), qel::own_data_model());
}

}  // namespace
