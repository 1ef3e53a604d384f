/*
 * Turns a seed into a whole program and its input. Record types and each function's parameter
 * count are drawn first, because the bodies refer to both. One Builder per function then fills in
 * the bodies, from the last function down to the main one at index 0, and all draw from one
 * Random. Cutting the input comes last, when every line is in it.
 */
#include "generate.h"

#include "builder.h"
#include "random.h"

namespace qel::generator {

namespace {

std::vector<std::vector<int>> record_types(Random &random) {
    std::vector<std::vector<int>> records(static_cast<std::size_t>(random.between(1, 2)));
    for (auto &fields : records) {
        fields.resize(static_cast<std::size_t>(random.between(1, 4)));
        for (int &kind : fields) kind = static_cast<int>(random.below(3));
    }
    return records;
}

// Drops the last line end when the last line holds something: the input then ends
// inside a line, which the program reads as its last.
void maybe_cut_last_line_end(Random &random, Program &program) {
    const std::string &input = program.standard_input;
    // For "a\n\n" the last line is empty, and cutting its end would remove the line altogether;
    // "ab\n" can become "ab" and still hold one line.
    bool last_line_empty = input.size() < 2 || input[input.size() - 2] == '\n';
    if (program.lines_read == 0 || last_line_empty || !random.chance(25)) return;
    program.standard_input.pop_back();
    program.input_ends_a_line = false;
}

}  // namespace

Program generate(std::uint64_t seed) {
    Program program;
    program.seed = seed;
    Random random(seed);
    program.records = record_types(random);
    program.functions.resize(static_cast<std::size_t>(random.between(1, 3)));
    for (std::size_t f = 1; f < program.functions.size(); ++f)
        program.functions[f].parameters = static_cast<int>(random.between(1, 3));
    // With a single function f starts at 0 and the loop is skipped.
    for (std::size_t f = program.functions.size() - 1; f >= 1; --f) {
        Builder builder(random, program, static_cast<int>(f));
        program.functions[f].body = builder.function_body(program.functions[f].parameters);
    }
    Builder main_builder(random, program, 0);
    program.functions[0].body = block(main_builder.top_level(static_cast<int>(random.between(6, 18))));
    maybe_cut_last_line_end(random, program);
    return program;
}

}  // namespace qel::generator
