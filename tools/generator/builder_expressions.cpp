// The expressions the generator builds: ints across the whole range and what the
// program is sure to be able to read, chars and strings.
#include <climits>

#include "builder.h"
#include "tree_format.h"

namespace qel::generator {

namespace format = qelgen_format;

// The outermost scope stays open for the builder's whole life, since declare puts each new local
// in the last scope and needs one to be there.
Builder::Builder(Random &random, Program &program, int function)
    : random_(random), program_(program), function_(function) {
    open_scope();
}

// One draw in four is an edge of the range, one in four lies between -100 and 100, and the rest
// keep the low 32 bits of a random number.
std::int32_t Builder::any_int() {
    static const std::vector<std::int32_t> edges = {INT_MIN, INT_MIN + 1, -2,          -1,     0,
                                                    1,       2,           INT_MAX - 1, INT_MAX};
    switch (random_.below(4)) {
        case 0: return random_.pick(edges);
        case 1: return static_cast<std::int32_t>(random_.between(-100, 100));
        default: return static_cast<std::int32_t>(static_cast<std::uint32_t>(random_.next()));
    }
}

// A loop's counter has the type integer too, so it can be read here like any other int. With no
// int in scope the leaf is a constant.
Node Builder::int_leaf() {
    std::vector<const Known *> ints = locals_of(LocalType::integer);
    if (!ints.empty() && random_.chance(60)) return leaf('l', random_.pick(ints)->slot);
    return leaf('k', any_int());
}

// A divisor that is a constant, never 0, and -1 only for a dividend that is a
// constant other than the smallest int.
Node Builder::division(int depth) {
    char letter = random_.chance(50) ? '/' : '%';
    std::int32_t divisor = any_int();
    if (divisor == 0) divisor = random_.chance(50) ? 2 : -7;
    Node dividend = int_expression(depth - 1);
    // The value of a dividend that isn't a constant is unknown here, so -1 gives way to -3. A
    // constant 7 may keep -1, but INT_MIN may not: its quotient, 2147483648, doesn't fit in 32
    // bits. The dividend has to be built before this test.
    if (divisor == -1 && (dividend.letter != 'k' || dividend.numbers[0] == INT_MIN)) divisor = -3;
    return node(letter, {std::move(dividend), leaf('k', divisor)});
}

// Gives an index from 0 to count - 1, so the array must have an element; both callers leave out
// arrays whose count is 0. For a count of 5, a counter with bound 3 or 5 will do and one with
// bound 6 won't.
Node Builder::index_into(const Known &array) {
    std::vector<const Known *> counters = counters_up_to(array.count);
    if (!counters.empty() && random_.chance(60)) return leaf('l', random_.pick(counters)->slot);
    return leaf('k', random_.below(array.count));
}

std::optional<Node> Builder::element_read() {
    std::vector<const Known *> arrays;
    // An int array's count stays 0 until add_int_array has emitted the loop that fills it, so an
    // array still being filled is passed over, as is one without elements.
    for (const Known *array : locals_of(LocalType::int_array))
        if (array->count > 0) arrays.push_back(array);
    if (arrays.empty()) return std::nullopt;
    const Known &array = *random_.pick(arrays);
    return node('V', {node('E', {leaf('l', array.slot), index_into(array)}, format::kind_int)},
                format::kind_int);
}

// Any field of a record in scope can be read, because add_record stores every field right after
// making the record. The result is empty when no record in scope has a field of this kind.
std::optional<Node> Builder::field_read(int kind) {
    std::vector<std::pair<const Known *, int>> fields;
    for (const Known *record : locals_of(LocalType::record)) {
        const auto &kinds = program_.records[static_cast<std::size_t>(record->record)];
        for (std::size_t f = 0; f < kinds.size(); ++f)
            if (kinds[f] == kind) fields.emplace_back(record, static_cast<int>(f));
    }
    if (fields.empty()) return std::nullopt;
    auto [record, field] = random_.pick(fields);
    return node('V', {node('D', {leaf('l', record->slot)}, record->record, field)}, kind);
}

// char_ord of a char the program knows to be ASCII: one made by char_chr, or an
// element of a char array made from a string whose text it knows.
std::optional<Node> Builder::ascii_ord() {
    std::vector<std::pair<const Known *, int>> chars;
    for (const Known *array : locals_of(LocalType::char_array)) {
        if (!array->text) continue;
        // Text from an input line can hold bytes from 0x80 up, and char may be signed, so the byte
        // is compared as unsigned: 0xe9 counts as 233 and is left out, where a signed char would
        // make it -23 and let it pass.
        for (std::size_t i = 0; i < array->text->size(); ++i)
            if (static_cast<unsigned char>((*array->text)[i]) < 128)
                chars.emplace_back(array, static_cast<int>(i));
    }
    if (chars.empty() || random_.chance(50)) return node('o', {node('h', {leaf('k', random_.below(128))})});
    auto [array, index] = random_.pick(chars);
    return node('o', {node('V', {node('E', {leaf('l', array->slot), leaf('k', index)}, format::kind_char)},
                           format::kind_char)});
}

// A function of the program: only those after this one, so that nothing recurses.
std::optional<Node> Builder::function_call(int depth) {
    int count = static_cast<int>(program_.functions.size());
    if (function_ + 1 >= count) return std::nullopt;
    int callee = static_cast<int>(random_.between(function_ + 1, count - 1));
    std::vector<Node> arguments;
    for (int i = 0; i < program_.functions[static_cast<std::size_t>(callee)].parameters; ++i)
        arguments.push_back(int_expression(depth - 1));
    // Taken before the call below, because the move empties the vector and the order in which a
    // call's arguments are evaluated isn't fixed.
    std::int64_t argument_count = static_cast<std::int64_t>(arguments.size());
    return node('g', std::move(arguments), callee, argument_count);
}

// Every nested int expression gets a smaller depth, so the recursion ends in leaves.
Node Builder::int_expression(int depth) {
    if (depth <= 0) return int_leaf();
    std::optional<Node> made;
    switch (random_.below(12)) {
        case 0:
        case 1: return int_leaf();
        case 2: return node('+', {int_expression(depth - 1), int_expression(depth - 1)});
        case 3: return node('-', {int_expression(depth - 1), int_expression(depth - 1)});
        case 4: return node('*', {int_expression(depth - 1), int_expression(depth - 1)});
        case 5:
        case 6: return division(depth);
        case 7: made = element_read(); break;
        case 8: made = field_read(format::kind_int); break;
        case 9: made = node('z', {string_expression(0)}); break;
        case 10: made = ascii_ord(); break;
        default: made = function_call(depth); break;
    }
    // The choice may have found nothing to read or call, such as no array in scope; a leaf can
    // always be made.
    return made ? std::move(*made) : int_leaf();
}

Node Builder::char_expression() {
    if (random_.chance(30)) return leaf('c', random_.between(32, 126));
    return node('h', {leaf('k', random_.between(1, 127))});
}

// A choice that can't be met falls through to the next one that can. With choice 2 and no string
// in scope, the result is a join if depth is above 0, else a string field if there is one, else a
// literal.
Node Builder::string_expression(int depth) {
    std::vector<const Known *> strings = locals_of(LocalType::string);
    int choice = static_cast<int>(random_.below(10));
    if (choice < 4 && !strings.empty()) return leaf('l', random_.pick(strings)->slot);
    if (choice < 6 && depth > 0)
        return node('j', {string_expression(depth - 1), string_expression(depth - 1)});
    if (choice < 7) {
        if (std::optional<Node> field = field_read(format::kind_string)) return std::move(*field);
    }
    return literal(any_text());
}

// Works out what the string will hold when the program runs, or nothing if a part of it is
// unknown, such as a record's field. A local's text stays true because string locals are stored
// once, where they are declared.
std::optional<std::string> Builder::text_of(const Node &string) const {
    if (string.letter == 'L') return program_.literals[static_cast<std::size_t>(string.numbers[0])];
    if (string.letter == 'j') {
        std::optional<std::string> left = text_of(string.children[0]), right = text_of(string.children[1]);
        if (left && right) return *left + *right;
        return std::nullopt;
    }
    if (string.letter != 'l') return std::nullopt;
    for (const auto &scope : scopes_)
        for (const Known &local : scope)
            if (local.slot == string.numbers[0]) return local.text;
    return std::nullopt;
}

std::string Builder::any_text() {
    static const std::vector<std::string> texts = {
        "",      " ",     "one",   "two",    "three", "Hello, ", "world", "!",  "\t", "a b",
        "x=",    " | ",   "end",   "[",      "]",     "--",      "ok",    "42", ":",  "qel",
        "done.", "again", "first", "second", "-0",    "+1",      "\\",    "\"", "'",  "%d"};
    return random_.pick(texts);
}

// Equal texts share one entry. Entries are only appended here, so an index already placed in a
// node keeps its meaning.
Node Builder::literal(const std::string &text) {
    for (std::size_t i = 0; i < program_.literals.size(); ++i)
        if (program_.literals[i] == text) return leaf('L', static_cast<std::int64_t>(i));
    program_.literals.push_back(text);
    return leaf('L', static_cast<std::int64_t>(program_.literals.size() - 1));
}

// Adds the local to the function's table but to no scope, so a caller that uses this directly gets
// a slot that no later expression or assignment can pick.
int Builder::new_local(LocalType type, int record) {
    auto &locals = program_.functions[static_cast<std::size_t>(function_)].locals;
    locals.push_back({type, record});
    return static_cast<int>(locals.size() - 1);
}

// The reference points into the scope's vector, and the next declare in the same scope may move
// its elements. Finish with it, or copy the slot, before declaring again.
Known &Builder::declare(LocalType type, int record) {
    Known known;
    known.slot = new_local(type, record);
    known.type = type;
    known.record = record;
    scopes_.back().push_back(known);
    return scopes_.back().back();
}

// Goes from the outermost scope to the innermost, oldest local first, so back() is the newest of
// its type. The pointers last no longer than declare's reference.
std::vector<const Known *> Builder::locals_of(LocalType type) const {
    std::vector<const Known *> found;
    for (const auto &scope : scopes_)
        for (const Known &local : scope)
            if (local.type == type) found.push_back(&local);
    return found;
}

std::vector<const Known *> Builder::counters_up_to(int count) const {
    std::vector<const Known *> found;
    for (const Known *local : locals_of(LocalType::integer))
        if (local->counter && local->count <= count) found.push_back(local);
    return found;
}

}  // namespace qel::generator
