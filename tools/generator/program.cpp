/*
 * Builds the nodes of a program tree and turns a whole program into text. The text has a first
 * line of its own, then an L section with the literals, an R section with the record types and an
 * F section with one line per function. serialise writes the sections and hands each body to
 * write_node, which puts a node before its children.
 */
#include "program.h"

#include "tree_format.h"

namespace qel::generator {

Node leaf(char letter, std::int64_t first, std::int64_t second) { return node(letter, {}, first, second); }

Node node(char letter, std::vector<Node> children, std::int64_t first, std::int64_t second) {
    Node made;
    made.letter = letter;
    made.numbers = {first, second};
    made.children = std::move(children);
    return made;
}

Node block(std::vector<Node> statements) {
    // Taken before the move, which leaves the vector without a size to rely on.
    std::int64_t count = static_cast<std::int64_t>(statements.size());
    return node('{', std::move(statements), count);
}

namespace {

void write_node(const Node &tree, std::string &out) {
    const qelgen_format::NodeShape *shape = qelgen_format::shape_of(tree.letter);
    out += tree.letter;
    for (int i = 0; i < shape->numbers; ++i) {
        // A block's count and a call's argument count follow its children as they are.
        bool counts_children = shape->children < 0 && i == shape->children_from;
        // The count comes from the children themselves, so it is right even when numbers lags
        // behind them.
        out += ' ';
        out += std::to_string(counts_children ? static_cast<std::int64_t>(tree.children.size())
                                              : tree.numbers[i]);
    }
    for (const Node &child : tree.children) {
        out += ' ';
        write_node(child, out);
    }
}

}  // namespace

std::string serialise(const Program &program) {
    std::string out = std::string(qelgen_format::magic) + "\nL " + std::to_string(program.literals.size());
    // The length goes first, so a text may hold spaces and line ends: "a b" is written as 3:a b.
    for (const std::string &text : program.literals) out += ' ' + std::to_string(text.size()) + ':' + text;
    out += "\nR " + std::to_string(program.records.size());
    for (const auto &fields : program.records) {
        out += ' ' + std::to_string(fields.size());
        for (int kind : fields) out += ' ' + std::to_string(kind);
    }
    out += "\nF " + std::to_string(program.functions.size());
    for (const Function &function : program.functions) {
        out +=
            "\n" + std::to_string(function.parameters) + ' ' + std::to_string(function.locals.size()) + ' ';
        write_node(function.body, out);
    }
    return out + "\n";
}

}  // namespace qel::generator
