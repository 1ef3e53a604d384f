/*
 * Shrinks a failing program greedily. Reducer holds the smallest failing program so far; each pass
 * copies it, changes the copy and hands it to attempt, which keeps it only if it still fails. The
 * passes repeat until a round changes nothing or the trials run out, and the unread input is cut
 * last. Nodes are found by Place and not by pointer, because each accepted trial replaces the
 * whole tree.
 */
#include "reduce.h"

#include <vector>

#include "tree_format.h"
#include "well_formed.h"

namespace qel::generator {

namespace {

// A place in the program: a function and a path of child indices from its body.
struct Place {
    std::size_t function;
    // Empty for the body itself; {0, 2} is the third child of the body's first child.
    std::vector<std::size_t> path;
};

Node &at(Program &program, const Place &place) {
    Node *node = &program.functions[place.function].body;
    for (std::size_t index : place.path) node = &node->children[index];
    return *node;
}

// A node comes before its children and earlier siblings before later ones; drop_statements relies
// on this order.
void collect(const Node &node, Place place, std::vector<Place> &out) {
    out.push_back(place);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        Place child = place;
        child.path.push_back(i);
        collect(node.children[i], child, out);
    }
}

std::vector<Place> places(const Program &program) {
    std::vector<Place> out;
    for (std::size_t f = 0; f < program.functions.size(); ++f)
        collect(program.functions[f].body, {f, {}}, out);
    return out;
}

bool contains_store(const Node &node) {
    if (node.letter == 's') return true;
    for (const Node &child : node.children)
        if (contains_store(child)) return true;
    return false;
}

// A statement whose removal keeps every element and field stored before it is read:
// no store, nor a loop or branch that holds one; and never a function's return.
bool may_drop(const Node &statement, bool last_of_body) {
    // Only a return that closes the function's own body is held back here; one inside a nested
    // block may be tried.
    if (last_of_body && statement.letter == 'r') return false;
    return !contains_store(statement);
}

bool mentions(const Node &node, std::int64_t slot) {
    if (node.letter == 'l' && node.numbers[0] == slot) return true;
    for (const Node &child : node.children)
        if (mentions(child, slot)) return true;
    return false;
}

// The local an address is formed from: the array of an element, the record of a field.
bool addresses_into(const Node &address, std::int64_t slot) {
    if (address.letter != 'E' && address.letter != 'D') return false;
    const Node &holder = address.children[0];
    return holder.letter == 'l' && holder.numbers[0] == slot;
}

// A statement that only stores into the local (or a loop of such stores): one that
// goes with the local when nothing reads it.
bool only_stores_into(const Node &statement, std::int64_t slot) {
    // The stored value must not read the local, nor may the index of an element address; a field
    // address 'D' has no index to look at. With the local as a, a[0] = 5 qualifies, but a[0] =
    // a[1] and a[a[0]] = 5 do not.
    if (statement.letter == 's')
        return addresses_into(statement.children[0], slot) && !mentions(statement.children[1], slot) &&
               (statement.children[0].letter == 'D' || !mentions(statement.children[0].children[1], slot));
    if (statement.letter == 'w' || statement.letter == '{') {
        // A loop keeps its body as its first child, while a block is its own body.
        const Node &body = statement.letter == 'w' ? statement.children[0] : statement;
        for (const Node &inner : body.children)
            if (!only_stores_into(inner, slot)) return false;
        return true;
    }
    return false;
}

// Drops from the block every statement that defines the local or only stores into it;
// false when a statement reads it otherwise.
bool drop_local(Node &block, std::int64_t slot) {
    // Statements are moved here as they are looked at, so a false return leaves the block half
    // emptied and the caller must throw the tree away. drop_unread_locals passes a copy.
    std::vector<Node> kept;
    for (Node &statement : block.children) {
        if (!mentions(statement, slot)) {
            kept.push_back(std::move(statement));
            continue;
        }
        bool defines =
            statement.letter == 'v' && statement.numbers[0] == slot && !mentions(statement.children[0], slot);
        if (defines || only_stores_into(statement, slot)) continue;
        if (statement.letter != '?' && statement.letter != 'w' && statement.letter != '{') return false;
        for (Node &child : statement.children)
            if (child.letter == '{' && !drop_local(child, slot)) return false;
        // The branches can lose their stores, but a condition that reads the local cannot go, so
        // the local has to stay.
        if (statement.letter == '?' && mentions(statement.children[0], slot)) return false;
        kept.push_back(std::move(statement));
    }
    block.children = std::move(kept);
    // A block's first number is its count of statements and has to follow every change to the
    // children.
    block.numbers[0] = static_cast<std::int64_t>(block.children.size());
    return true;
}

// Counts the 'y' nodes in the tree, not how often they run.
std::size_t readlines_in(const Node &node) {
    std::size_t count = node.letter == 'y' ? 1 : 0;
    for (const Node &child : node.children) count += readlines_in(child);
    return count;
}

// Constants and locals are left out: simplify_expressions offers them as replacements, and an
// expression turned into one is not tried again. A load counts only when its kind is int.
bool int_valued(const Node &node) {
    switch (node.letter) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
        case 'g':
        case 'z':
        case 'o': return true;
        case 'V': return node.numbers[0] == qelgen_format::kind_int;
        default: return false;
    }
}

class Reducer {
  public:
    // still_fails is held by reference and must outlive the Reducer.
    Reducer(Program program, const std::function<bool(const Program &)> &still_fails, int most_trials)
        : best_(std::move(program)), still_fails_(still_fails), trials_left_(most_trials) {}

    Program run() {
        bool changed = true;
        while (changed && trials_left_ > 0) {
            changed = drop_statements();
            // The pass stands before the || so that it runs even when an earlier one changed
            // something; the other way round it would be skipped.
            changed = drop_unread_locals() || changed;
            changed = simplify_expressions() || changed;
        }
        // This too needs a trial, so the input stays as it is when the passes have used them all.
        drop_unread_input();
        return best_;
    }

  private:
    // True means that best_ was replaced, which leaves references to its old nodes dangling. A
    // program that is not well formed is turned away before still_fails runs and costs no trial.
    bool attempt(Program trial) {
        // Worked out afresh, since the change may have removed the call that ended the run or left
        // another one last.
        trial.ends_in_failure = ends_in_failing_call(trial);
        if (trials_left_ <= 0 || !well_formed(trial)) return false;
        --trials_left_;
        if (!still_fails_(trial)) return false;
        best_ = std::move(trial);
        return true;
    }

    bool drop_statements() {
        bool changed = false;
        std::vector<Place> all = places(best_);
        // Backwards, so inner blocks come before those around them. Dropping a statement shifts
        // only paths that come later in the list, which are already done, and the places still
        // ahead stay valid.
        for (std::size_t i = all.size(); i-- > 0;) {
            Node &block = at(best_, all[i]);
            if (block.letter != '{') continue;
            for (std::size_t s = block.children.size(); s-- > 0;) {
                // Looked up again for each statement: an accepted trial has replaced best_, and
                // block no longer refers to anything.
                Node &holder = at(best_, all[i]);
                if (s >= holder.children.size()) continue;
                // Only the body itself has an empty path, so the last statement of a nested block
                // does not count.
                bool last = all[i].path.empty() && s + 1 == holder.children.size();
                if (!may_drop(holder.children[s], last)) continue;
                Program trial = best_;
                Node &trial_block = at(trial, all[i]);
                trial_block.children.erase(trial_block.children.begin() + static_cast<long>(s));
                trial_block.numbers[0] = static_cast<std::int64_t>(trial_block.children.size());
                changed = attempt(std::move(trial)) || changed;
            }
        }
        return changed;
    }

    // The lines of standard input after those the program still reads.
    void drop_unread_input() {
        std::size_t reads = 0;
        for (const Function &function : best_.functions) reads += readlines_in(function.body);
        const std::string &input = best_.standard_input;
        std::size_t end = 0;
        // Moves end past one line per readline. With input "a\nb\nc" and one read, end becomes 2
        // and "a\n" is kept.
        for (std::size_t line = 0; line < reads && end < input.size(); ++line) {
            std::size_t line_end = input.find('\n', end);
            end = line_end == std::string::npos ? input.size() : line_end + 1;
        }
        if (end >= input.size()) return;
        Program trial = best_;
        trial.standard_input.resize(end);
        // The cut falls just after a line end, or leaves no input at all.
        trial.input_ends_a_line = true;
        trial.lines_read = static_cast<int>(reads);
        attempt(std::move(trial));
    }

    // A local that only its own definition and stores into it mention goes with them.
    bool drop_unread_locals() {
        bool changed = false;
        for (std::size_t f = 0; f < best_.functions.size(); ++f) {
            for (std::size_t slot = best_.functions[f].locals.size(); slot-- > 0;) {
                // Parameters hold the lowest slots, so the first one met on the way down ends the
                // search.
                if (static_cast<int>(slot) < best_.functions[f].parameters) break;
                Program trial = best_;
                if (!drop_local(trial.functions[f].body, static_cast<std::int64_t>(slot))) continue;
                // An unchanged program would still fail and be accepted as progress, using up
                // trials round after round.
                if (serialise(trial) == serialise(best_)) continue;
                changed = attempt(std::move(trial)) || changed;
            }
        }
        return changed;
    }

    bool simplify_expressions() {
        bool changed = false;
        std::vector<Place> all = places(best_);
        for (const Place &place : all) {
            const Node &node = at(best_, place);
            if (!int_valued(node)) continue;
            std::vector<Node> replacements;
            for (const Node &child : node.children)
                if (int_valued(child) || child.letter == 'k' || child.letter == 'l')
                    replacements.push_back(child);
            // Tried last, after the operands: for f() + 2 the candidates are f(), 2 and then 1.
            replacements.push_back(leaf('k', 1));
            for (const Node &replacement : replacements) {
                Program trial = best_;
                at(trial, place) = replacement;
                if (attempt(std::move(trial))) {
                    changed = true;
                    break;
                }
            }
            // One accepted change ends the pass, and node refers to the old tree by then; run
            // calls again for the next.
            if (changed) break;  // the places moved: collect them again
        }
        return changed;
    }

    Program best_;
    const std::function<bool(const Program &)> &still_fails_;
    int trials_left_;
};

}  // namespace

// Returns the program as it came when no trial is accepted.
Program reduce(const Program &failing, const std::function<bool(const Program &)> &still_fails,
               int most_trials) {
    return Reducer(failing, still_fails, most_trials).run();
}

}  // namespace qel::generator
