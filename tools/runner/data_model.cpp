/*
 * Resolves the choices in a text for one data model, and finds which model a program has.
 * for_data_model copies the text byte by byte, counting lines for its error messages, and hands
 * the inside of each choice to value_for. Recognising a choice and checking its entries both go by
 * model_names, so a new model has to be added there to be known to either.
 */
#include "data_model.h"

#include <elf.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "elf_file.h"
#include "file_bytes.h"

namespace qel {

namespace {

struct ModelName {
    DataModel model;
    std::string_view name;
};
constexpr ModelName model_names[] = {{DataModel::lp64, "lp64"}, {DataModel::ilp32, "ilp32"}};

// A choice starts with "{" and a model's name and a blank, so that other braces (in the
// text a program prints, say) are left as they are.
bool starts_choice(std::string_view text) {
    // Expects the brace at index 0. For "{lp64 24}" the name takes indexes 1 to 4 and the blank
    // must be at 5, which the size test makes sure exists. A blank right after the brace, as in "{
    // lp64 24}", makes it ordinary text.
    return std::any_of(std::begin(model_names), std::end(model_names), [&](const ModelName &m) {
        return text.size() > m.name.size() + 1 && text.substr(1, m.name.size()) == m.name &&
               text[m.name.size() + 1] == ' ';
    });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::runtime_error bad_choice(std::string_view source, int line, const std::string &what) {
    return std::runtime_error(std::string(source) + ":" + std::to_string(line) + ": " + what);
}

// The value for model among the "name value" entries between the braces.
std::string value_for(std::string_view entries, DataModel model, std::string_view source, int line) {
    std::string choice = "{";  // built by appending: GCC 12 at -O3 warns wrongly of "{" + std::string
    choice.append(entries).append("}");
    auto fail = [&](const std::string &what) { return bad_choice(source, line, choice + ": " + what); };
    std::string found;
    bool has_value = false;
    // Goes through all the entries even after a match, so that a malformed one is reported
    // whichever model is asked for. From "lp64 24, ilp32 12" the first turn takes "lp64 24" up to
    // the comma at 7, the second " ilp32 12", which trimming and the blank at 5 split into "ilp32"
    // and "12". A later entry for the same model replaces an earlier one.
    while (!entries.empty()) {
        std::size_t comma = entries.find(',');
        std::string_view entry = trimmed(entries.substr(0, comma));
        entries.remove_prefix(comma == std::string_view::npos ? entries.size() : comma + 1);
        std::size_t blank = entry.find(' ');
        std::string_view name = entry.substr(0, blank);
        auto known = std::find_if(std::begin(model_names), std::end(model_names),
                                  [&](const ModelName &m) { return m.name == name; });
        if (blank == std::string_view::npos || known == std::end(model_names))
            throw fail("'" + std::string(entry) + "' is not a data model (lp64, ilp32) and a value");
        if (known->model == model) {
            found = std::string(trimmed(entry.substr(blank + 1)));
            has_value = true;
        }
    }
    if (!has_value) throw fail("no value for this data model");
    return found;
}

}  // namespace

DataModel data_model_of(const std::filesystem::path &program) {
    // Only a regular file is read: a FIFO in place of a program must not block the runner.
    std::error_code missing;
    // The overload with an error code does not throw: a path that cannot be examined counts as
    // missing.
    if (!std::filesystem::exists(program, missing)) return own_data_model();
    int bits = elf_class_bits(read_file_start(program, EI_NIDENT));
    if (bits == 32) return DataModel::ilp32;
    if (bits == 64) return DataModel::lp64;
    return own_data_model();
}

DataModel own_data_model() { return sizeof(void *) == 4 ? DataModel::ilp32 : DataModel::lp64; }

std::string for_data_model(std::string_view text, DataModel model, std::string_view source) {
    std::string resolved;
    int line = 1;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '{' && starts_choice(text.substr(at))) {
            std::size_t end = text.find('}', at);
            std::size_t line_end = text.find('\n', at);
            // A choice must close on its own line. On a last line without a line feed line_end is
            // npos, the largest value, so the comparison still holds. Because no line feed is ever
            // skipped with a choice, the line count stays right.
            if (end == std::string_view::npos || end > line_end)
                throw bad_choice(source, line, "a data model choice without its '}'");
            resolved += value_for(text.substr(at + 1, end - at - 1), model, source, line);
            // Goes on after the brace in the source text, so the inserted value is not searched
            // for choices.
            at = end + 1;
            continue;
        }
        if (text[at] == '\n') ++line;
        resolved += text[at++];
    }
    return resolved;
}

std::string read_for_data_model(const std::filesystem::path &file, DataModel model) {
    return for_data_model(read_file(file), model, file.string());
}

}  // namespace qel
