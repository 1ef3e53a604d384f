/*
 * Checks a program's tree without running it. well_formed walks each function with a stack of
 * scopes, one set of defined slots per open block, and refuses a read of a slot that no open scope
 * has defined. ends_in_failing_call is a separate search of the first function for calls meant to
 * fail.
 */
#include "well_formed.h"

#include <set>
#include <vector>

namespace qel::generator {

namespace {

using Scopes = std::vector<std::set<std::int64_t>>;

bool defined(const Scopes &scopes, std::int64_t slot) {
    for (const auto &scope : scopes)
        if (scope.contains(slot)) return true;
    return false;
}

bool expression_ok(const Node &node, const Scopes &scopes) {
    if (node.letter == 'l' && !defined(scopes, node.numbers[0])) return false;
    for (const Node &child : node.children)
        if (!expression_ok(child, scopes)) return false;
    return true;
}

bool statement_ok(const Node &statement, Scopes &scopes);

bool block_ok(const Node &block, Scopes &scopes) {
    scopes.emplace_back();
    bool ok = true;
    // After a failure the remaining statements are skipped, but the loop still runs out to the
    // pop, so the caller's scopes stay balanced.
    for (const Node &statement : block.children) ok = ok && statement_ok(statement, scopes);
    scopes.pop_back();
    return ok;
}

bool statement_ok(const Node &statement, Scopes &scopes) {
    switch (statement.letter) {
        case '{': return block_ok(statement, scopes);
        case 'v':
            // The value is checked before the slot is defined, so a first assignment cannot read
            // its own slot. A slot first set in an inner block is gone when that block closes, and
            // reading it afterwards is refused.
            if (!expression_ok(statement.children[0], scopes)) return false;
            if (!defined(scopes, statement.numbers[0])) scopes.back().insert(statement.numbers[0]);
            return true;
        case '?':
            return expression_ok(statement.children[0], scopes) && block_ok(statement.children[1], scopes) &&
                   block_ok(statement.children[2], scopes);
        case 'w': {
            // The loop's slot gets a scope around the body, so it is visible inside and gone after
            // the loop.
            scopes.emplace_back(std::set<std::int64_t>{statement.numbers[0]});
            bool ok = block_ok(statement.children[0], scopes);
            scopes.pop_back();
            return ok;
        }
        default:
            for (const Node &child : statement.children)
                if (!expression_ok(child, scopes)) return false;
            return true;
    }
}

// Sees only a constant count, such as 'A' over 'k' -1, at any depth; a count computed to be
// negative is not noticed.
bool negative_count(const Node &node) {
    if (node.letter == 'A' && node.children[0].letter == 'k' && node.children[0].numbers[0] < 0) return true;
    for (const Node &child : node.children)
        if (negative_count(child)) return true;
    return false;
}

}  // namespace

bool well_formed(const Program &program) {
    for (const Function &function : program.functions) {
        Scopes scopes(1);
        for (int p = 0; p < function.parameters; ++p) scopes.back().insert(p);
        if (!block_ok(function.body, scopes)) return false;
        // The last statement itself must be the return; one inside a closing if or block does not
        // count.
        if (function.body.children.empty() || function.body.children.back().letter != 'r') return false;
    }
    return true;
}

// Needs at least one function. An abort or error counts only at the top level of the body, while a
// negative array count is found inside nested statements too.
bool ends_in_failing_call(const Program &program) {
    for (const Node &statement : program.functions.front().body.children)
        if (statement.letter == 'a' || statement.letter == 'e' || negative_count(statement)) return true;
    return false;
}

}  // namespace qel::generator
