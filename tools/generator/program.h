// A generated program as qelgen holds it: a tree of statements per function, the
// literal texts, the record types, the types of each function's locals (for the C it
// prints), and the standard input it reads.  Serialised in the form qelgen-run reads
// (tree_format.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::generator {

struct Node {
    char letter = '{';
    std::array<std::int64_t, 2> numbers{};
    std::vector<Node> children;
};

enum class LocalType { integer, character, string, int_array, char_array, record, int_address };

struct LocalInfo {
    LocalType type = LocalType::integer;
    int record = -1;  // its record type, for a record
};

struct Function {
    int parameters = 0;  // ints, the first locals
    std::vector<LocalInfo> locals;
    Node body;
};

struct Program {
    std::uint64_t seed = 0;
    std::vector<std::string> literals;
    std::vector<std::vector<int>> records;  // each record type's field kinds (tree_format.h)
    std::vector<Function> functions;        // the first is _qel_main
    std::string standard_input;
    int lines_read = 0;             // readline calls, each reads one line of the input
    bool input_ends_a_line = true;  // false: the last line has no line end
    bool ends_in_failure = false;   // _qel_main ends the run in a call (qel_abort, ...)
};

// Node constructors, for the generator and the reducer.
Node leaf(char letter, std::int64_t first = 0, std::int64_t second = 0);
Node node(char letter, std::vector<Node> children, std::int64_t first = 0, std::int64_t second = 0);
Node block(std::vector<Node> statements);

// The text qelgen-run reads.
std::string serialise(const Program &program);

// What a failing ending's calls must never let through: a text that only the output
// after such an ending prints.
inline constexpr const char *never_printed = "(never printed)";

}  // namespace qel::generator
