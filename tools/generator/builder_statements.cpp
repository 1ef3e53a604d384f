// The statements the generator builds, each of which keeps the program within the
// contract; _qel_main's own (line input, a failing ending) apart.
#include <algorithm>
#include <climits>

#include "builder.h"
#include "tree_format.h"

namespace qel::generator {

namespace format = qelgen_format;

namespace {

// The lines of 200 characters and more that new_line makes are over this limit, so add_string_copy
// doesn't choose them.
constexpr int most_copied_length = 120;

Node local(int slot) { return leaf('l', slot); }

}  // namespace

void Builder::add_int_let(std::vector<Node> &out) {
    // Built before the local is declared, so the expression can't read the variable it is about to
    // set.
    Node value = int_expression(2);
    out.push_back(node('v', {std::move(value)}, declare(LocalType::integer).slot));
}

void Builder::add_int_assignment(std::vector<Node> &out) {
    std::vector<int> slots;
    // A counter must keep the values its loop gives it, since index_into relies on its bound;
    // assigning to it could send an index outside an array.
    for (const Known *known : locals_of(LocalType::integer))
        if (!known->counter) slots.push_back(known->slot);
    if (slots.empty()) return add_int_let(out);
    int slot = random_.pick(slots);
    out.push_back(node('v', {int_expression(2)}, slot));
}

void Builder::add_print(std::vector<Node> &out) {
    switch (random_.below(3)) {
        case 0: out.push_back(node('i', {int_expression(2)})); break;
        case 1: out.push_back(node('p', {string_expression(1)})); break;
        default: out.push_back(node('n', {string_expression(1)})); break;
    }
}

// Each call adds one line to the input and one readline to the program, so the two must stay in
// step. That holds because this is reached only from top_level's own statements: inside a branch,
// a loop or a called function the readline could run no times or several, and the texts known for
// later lines would be wrong.
void Builder::add_readline(std::vector<Node> &out) {
    std::string line = new_line();
    Known &made = declare(LocalType::string);
    made.text = line;
    out.push_back(node('v', {leaf('y')}, made.slot));
}

void Builder::add_join(std::vector<Node> &out) {
    Node left = string_expression(1), right = string_expression(1);
    std::optional<std::string> text;
    // Has to come before the moves below, which take the operands apart. One unknown side makes
    // the whole text unknown.
    if (auto a = text_of(left), b = text_of(right); a && b) text = *a + *b;
    Known &made = declare(LocalType::string);
    made.text = text;
    out.push_back(node('v', {node('j', {std::move(left), std::move(right)})}, made.slot));
}

// An array of ints, every element stored before any is read.
void Builder::add_int_array(std::vector<Node> &out) {
    // A count of 0 gives an array without elements and a loop that doesn't run; the array's count
    // then stays 0 and nothing indexes it.
    int count = static_cast<int>(random_.between(0, 8));
    Known array = declare(LocalType::int_array);
    out.push_back(node('v', {node('A', {leaf('k', count)}, format::kind_int)}, array.slot));
    // This scope exists only for the stored value, which may read the counter. It can't read the
    // array itself, whose count is still 0. Closing the scope keeps the counter out of later
    // statements.
    open_scope();
    Known &counter = declare(LocalType::integer);
    counter.counter = true;
    counter.count = count;
    int counter_slot = counter.slot;
    Node value = int_expression(1);
    close_scope();
    Node element = node('E', {local(array.slot), local(counter_slot)}, format::kind_int);
    Node store = node('s', {std::move(element), std::move(value)}, format::kind_int);
    out.push_back(node('w', {block({std::move(store)})}, counter_slot, count));
    // The counter's scope is closed and nothing was declared since, so the last local is the array
    // again. From here on its elements may be read. Setting the count any earlier would let the
    // stored value read an element before it has one.
    scopes_.back().back().count = count;
}

// A string made from a char array that the program fills with char_chr of codes and
// ends with a NUL.
void Builder::add_built_string(std::vector<Node> &out) {
    // With length 2 and the codes 72 and 105 the array has 3 elements, which receive H, i and the
    // NUL, and the known text is "Hi". The array's own entry gets no text or count, so later
    // expressions don't read from it.
    int length = static_cast<int>(random_.between(0, 8));
    Known chars = declare(LocalType::char_array);
    out.push_back(node('v', {node('A', {leaf('k', length + 1)}, format::kind_char)}, chars.slot));
    std::string text;
    for (int i = 0; i < length; ++i) {
        // Starts at 1 because a 0 would end the string early and make the known text wrong.
        int code = static_cast<int>(random_.between(1, 127));
        text += static_cast<char>(code);
        Node element = node('E', {local(chars.slot), leaf('k', i)}, format::kind_char);
        out.push_back(node('s', {std::move(element), node('h', {leaf('k', code)})}, format::kind_char));
    }
    Node end = node('E', {local(chars.slot), leaf('k', length)}, format::kind_char);
    out.push_back(node('s', {std::move(end), leaf('c', 0)}, format::kind_char));
    Known &made = declare(LocalType::string);
    made.text = text;
    out.push_back(node('v', {node('f', {local(chars.slot)})}, made.slot));
}

// A string of known text copied through string_to_chararray into a char array of its
// length plus one, element by element, and made a string again.
void Builder::add_string_copy(std::vector<Node> &out) {
    // Copies, not pointers, because the declares below may move the locals of the current scope.
    std::vector<Known> sources;
    for (const Known *string : locals_of(LocalType::string))
        if (string->text && string->text->size() <= most_copied_length) sources.push_back(*string);
    if (sources.empty()) return add_built_string(out);
    const Known source = random_.pick(sources);
    int length = static_cast<int>(source.text->size());
    Known &from = declare(LocalType::char_array);
    // The text is what lets ascii_ord read elements of this array later. It stays true because no
    // statement stores into the array after this one fills it.
    from.text = source.text;
    from.count = length;
    int from_slot = from.slot;
    out.push_back(node('v', {node('t', {local(source.slot)})}, from_slot));
    int to_slot = declare(LocalType::char_array).slot;
    // The program computes the size from the string itself, while the loop's bound and the NUL's
    // index below are constants from the known text. The two agree only if that text is right. For
    // "one" the size is 4, the loop copies 0 to 2 and the NUL goes to 3.
    Node count = node('+', {node('z', {local(source.slot)}), leaf('k', 1)});
    out.push_back(node('v', {node('A', {std::move(count)}, format::kind_char)}, to_slot));
    // Made without declare, so no other expression can read this counter and no assignment can
    // change it.
    int counter = new_local(LocalType::integer);
    Node read =
        node('V', {node('E', {local(from_slot), local(counter)}, format::kind_char)}, format::kind_char);
    Node store = node('s', {node('E', {local(to_slot), local(counter)}, format::kind_char), std::move(read)},
                      format::kind_char);
    out.push_back(node('w', {block({std::move(store)})}, counter, length));
    Node end = node('E', {local(to_slot), leaf('k', length)}, format::kind_char);
    out.push_back(node('s', {std::move(end), leaf('c', 0)}, format::kind_char));
    Known &made = declare(LocalType::string);
    made.text = source.text;
    out.push_back(node('v', {node('f', {local(to_slot)})}, made.slot));
}

// char_chr and char_ord of a run of codes, any of 0 to 127.
void Builder::add_char_codes(std::vector<Node> &out) {
    int first = static_cast<int>(random_.between(0, 120));
    int count = static_cast<int>(random_.between(1, 8));
    int counter = new_local(LocalType::integer);
    Node code = node('+', {local(counter), leaf('k', first)});
    Node ord = node('o', {node('h', {std::move(code)})});
    // The largest run starts at 120 and has 8 codes, 120 to 127, so the sum stays within ASCII.
    out.push_back(node('w', {block({node('i', {std::move(ord)})})}, counter, std::min(count, 128 - first)));
}

void Builder::add_record(std::vector<Node> &out) {
    int type = static_cast<int>(random_.below(static_cast<std::int64_t>(program_.records.size())));
    std::vector<int> kinds = program_.records[static_cast<std::size_t>(type)];
    // The values are built before the record is declared, so none of them can read a field of the
    // record they are meant for. Each kind must add exactly one value, or values and kinds would
    // no longer line up in the loop that stores them.
    std::vector<Node> values;
    for (int kind : kinds) {
        if (kind == format::kind_int) values.push_back(int_expression(1));
        if (kind == format::kind_char) values.push_back(char_expression());
        if (kind == format::kind_string) values.push_back(string_expression(1));
    }
    int slot = declare(LocalType::record, type).slot;
    out.push_back(node('v', {leaf('N', type)}, slot));
    // Stores every field before any other statement can follow, which is what allows field_read to
    // pick any of them.
    for (std::size_t f = 0; f < kinds.size(); ++f) {
        Node field = node('D', {local(slot)}, type, static_cast<std::int64_t>(f));
        out.push_back(node('s', {std::move(field), std::move(values[f])}, kinds[f]));
    }
}

// An element's address, held while later allocations are made, then stored through.
void Builder::add_held_address(std::vector<Node> &out) {
    std::vector<Known> arrays;
    for (const Known *array : locals_of(LocalType::int_array))
        if (array->count > 0) arrays.push_back(*array);
    // Without an array to point into, this makes one instead, and a later call can then hold an
    // address in it.
    if (arrays.empty()) return add_int_array(out);
    const Known array = random_.pick(arrays);
    // The element lies inside an array that is already filled, so a read through the address finds
    // a stored value.
    Node element = node('E', {local(array.slot), leaf('k', random_.below(array.count))}, format::kind_int);
    out.push_back(node('v', {std::move(element)}, declare(LocalType::int_address).slot));
}

// Falls back to taking an address, which may in turn fall back to making an array.
void Builder::add_held_store(std::vector<Node> &out) {
    std::vector<const Known *> addresses = locals_of(LocalType::int_address);
    if (addresses.empty()) return add_held_address(out);
    int slot = random_.pick(addresses)->slot;
    out.push_back(node('s', {local(slot), int_expression(2)}, format::kind_int));
    // Reads the element back through the same address and prints it, so a store that landed
    // elsewhere shows in the output.
    out.push_back(node('i', {node('V', {node('P', {local(slot)})}, format::kind_int)}));
}

// Int arrays come only from top_level's statements, so in the program's other functions this ends
// up as a print. The array's count needs no update, because the index lies among elements that
// were stored before.
void Builder::add_element_store(std::vector<Node> &out) {
    std::vector<Known> arrays;
    for (const Known *array : locals_of(LocalType::int_array))
        if (array->count > 0) arrays.push_back(*array);
    if (arrays.empty()) return add_print(out);
    const Known array = random_.pick(arrays);
    Node element = node('E', {local(array.slot), index_into(array)}, format::kind_int);
    out.push_back(node('s', {std::move(element), int_expression(2)}, format::kind_int));
}

void Builder::add_field_store(std::vector<Node> &out) {
    std::vector<Known> records = {};
    for (const Known *record : locals_of(LocalType::record)) records.push_back(*record);
    if (records.empty()) return add_print(out);
    const Known record = random_.pick(records);
    const auto &kinds = program_.records[static_cast<std::size_t>(record.record)];
    int field = static_cast<int>(random_.below(static_cast<std::int64_t>(kinds.size())));
    int kind = kinds[static_cast<std::size_t>(field)];
    Node value = kind == format::kind_int    ? int_expression(2)
                 : kind == format::kind_char ? char_expression()
                                             : string_expression(1);
    out.push_back(node('s', {node('D', {local(record.slot)}, record.record, field), std::move(value)}, kind));
    // Prints a string field of some record in scope, not necessarily the one just stored. There is
    // at least one, the field above, so the result can be dereferenced.
    if (kind == format::kind_string) out.push_back(node('p', {*field_read(format::kind_string)}));
}

// Locals declared in the block leave scope with it, so no later statement reads one whose
// declaration may have been skipped. Their slots stay in the function's table.
std::vector<Node> Builder::nested_block(int depth) {
    open_scope();
    std::vector<Node> statements;
    int count = static_cast<int>(random_.between(1, 3));
    for (int i = 0; i < count; ++i) add_nested_statement(statements, depth);
    close_scope();
    return statements;
}

void Builder::add_if(std::vector<Node> &out, int depth) {
    Node condition = node(random_.chance(70) ? '<' : '=', {int_expression(1), int_expression(1)});
    Node then_block = block(nested_block(depth + 1));
    // Half of the branches get an empty else block. The then block's scope is closed by now, so
    // its locals can't be read here.
    Node else_block = block(random_.chance(50) ? nested_block(depth + 1) : std::vector<Node>{});
    out.push_back(node('?', {std::move(condition), std::move(then_block), std::move(else_block)}));
}

void Builder::add_loop(std::vector<Node> &out, int depth) {
    int count = static_cast<int>(random_.between(0, 5));
    // The counter gets a scope around the body's own, so the body can read it and index with it,
    // and nothing after the loop can. With a count of 0 the body is still built but doesn't run.
    open_scope();
    Known &counter = declare(LocalType::integer);
    counter.counter = true;
    counter.count = count;
    int slot = counter.slot;
    std::vector<Node> body = nested_block(depth + 1);
    close_scope();
    out.push_back(node('w', {block(std::move(body))}, slot, count));
}

void Builder::add_reprint(std::vector<Node> &out) {
    std::vector<const Known *> strings = locals_of(LocalType::string);
    if (strings.empty()) return add_print(out);
    out.push_back(node(random_.chance(50) ? 'p' : 'n', {local(random_.pick(strings)->slot)}));
}

// These statements may run no times, once or many times without making anything known about the
// outer locals untrue: they assign only ints, whose values aren't tracked, and store only into
// elements that already hold a value. A new kind of statement must keep to that to be added here.
void Builder::add_nested_statement(std::vector<Node> &out, int depth) {
    // From depth 2 on, ifs and loops are no longer drawn, which bounds the nesting. An if at depth
    // 0 builds its blocks at depth 1, where another may follow, whose blocks at depth 2 hold plain
    // statements.
    switch (random_.below(depth < 2 ? 9 : 7)) {
        case 0: add_int_let(out); break;
        case 1: add_int_assignment(out); break;
        case 2:
        case 3: add_print(out); break;
        case 4: add_element_store(out); break;
        case 5:
            add_join(out);
            // The string add_join has just declared is the newest local of its type, hence the
            // last in the list.
            out.push_back(node('p', {local(locals_of(LocalType::string).back()->slot)}));
            break;
        case 6: add_reprint(out); break;
        case 7: add_if(out, depth); break;
        default: add_loop(out, depth); break;
    }
}

// Kinds that allocate arrays or records or read input are drawn here, for code that runs exactly
// once. Five draws in twenty go to the nested kinds.
void Builder::add_statement(std::vector<Node> &out, int depth) {
    switch (random_.below(20)) {
        case 0:
        case 1: add_readline(out); break;
        case 2: add_join(out); break;
        case 3: add_int_array(out); break;
        case 4: add_built_string(out); break;
        case 5: add_string_copy(out); break;
        case 6: add_char_codes(out); break;
        case 7: add_record(out); break;
        case 8: add_held_address(out); break;
        case 9: add_held_store(out); break;
        case 10: add_field_store(out); break;
        case 11: add_if(out, depth); break;
        case 12: add_loop(out, depth); break;
        case 13:
        case 14: add_reprint(out); break;
        default: add_nested_statement(out, depth); break;
    }
}

void Builder::add_failing_ending(std::vector<Node> &out) {
    switch (random_.below(3)) {
        case 0: {
            // With seed 7 and 12 statements so far the message is "gen7.qel:13:5-13:30: assert
            // failed".
            std::string message = "gen" + std::to_string(program_.seed) +
                                  ".qel:" + std::to_string(out.size() + 1) + ":5-" +
                                  std::to_string(out.size() + 1) + ":30: assert failed";
            out.push_back(leaf('a', literal(message).numbers[0]));
            break;
        }
        case 1:
            out.push_back(leaf('e', literal("generated error " + std::to_string(program_.seed)).numbers[0]));
            break;
        default: {
            // A negative count, from -1 down to the smallest int, is what must end the run. The
            // local declared for the array keeps a count of 0, so the return expression that
            // follows doesn't read from it.
            std::int64_t count = random_.chance(50) ? -1 : random_.between(INT_MIN, -2);
            int kind = random_.chance(50) ? format::kind_int : format::kind_char;
            out.push_back(
                node('v', {node('A', {leaf('k', count)}, kind)},
                     declare(kind == format::kind_int ? LocalType::int_array : LocalType::char_array).slot));
            break;
        }
    }
    program_.ends_in_failure = true;
    // Nothing after the failing call may run. The judge looks for this text in the output to tell
    // that a run went on.
    out.push_back(node('n', {literal(never_printed)}));
    out.push_back(node('i', {leaf('k', 1)}));
}

std::vector<Node> Builder::top_level(int count) {
    std::vector<Node> statements;
    for (int i = 0; i < count; ++i) add_statement(statements, 0);
    int reprints = static_cast<int>(random_.between(0, 2));
    // Printing strings again at the end shows whether they still hold their text after the
    // allocations made since.
    for (int i = 0; i < reprints; ++i) add_reprint(statements);
    if (random_.chance(20)) add_failing_ending(statements);
    // Added after a failing ending too, so the body ends in a return either way.
    statements.push_back(node('r', {int_expression(2)}));
    return statements;
}

// The parameters are declared first, so with an empty table of locals they take the slots from 0
// up, in order. The statements start at depth 1, which leaves room for one level of nesting inside
// an if or loop.
Node Builder::function_body(int parameters) {
    for (int i = 0; i < parameters; ++i) declare(LocalType::integer);
    std::vector<Node> statements;
    int count = static_cast<int>(random_.between(1, 4));
    for (int i = 0; i < count; ++i) add_nested_statement(statements, 1);
    statements.push_back(node('r', {int_expression(2)}));
    return block(std::move(statements));
}

// Returns the line without its end, which is the text the readline gives, and adds it with its end
// to the program's input. The lines range from empty or only spaces to 3000 characters, and some
// hold bytes from 0x80 to 0xff that need not form valid UTF-8.
std::string Builder::new_line() {
    std::string line;
    switch (random_.below(7)) {
        case 0: break;
        case 1: line.assign(static_cast<std::size_t>(random_.between(1, 6)), ' '); break;
        case 2: {
            std::size_t length = static_cast<std::size_t>(random_.between(200, 3000));
            for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
            break;
        }
        case 3: {
            int length = static_cast<int>(random_.between(1, 12));
            for (int i = 0; i < length; ++i) line += static_cast<char>(random_.between(0x80, 0xff));
            line += " end";
            break;
        }
        case 4: line = " \tpadded\t "; break;
        default: line = any_text() + any_text(); break;
    }
    program_.standard_input += line + "\n";
    program_.lines_read += 1;
    return line;
}

}  // namespace qel::generator
