/*
 * Parses a program file by recursive descent in one forward pass. A Text cursor goes by reference
 * from reader to reader, and each leaves it just past what it took, so the sections must be read
 * in the file's order: literals, records, functions. The file's bytes, the nodes and the arrays
 * live in one chain of blocks that release_program frees, while the literals are copied into the
 * pool. Bad input ends the process inside fail, so no reader returns an error.
 */
#include "tree_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../tree_format.h"
#include "failure.h"
#include "literal_pool.h"

namespace qelgen_run {

namespace {

// The bytes have no NUL after them, so a reader must compare at with end before it looks at a
// character.
struct Text {
    const char *at;
    const char *end;
};

[[noreturn]] void malformed(const char *what) { fail(usage_status, "malformed program file: %s", what); }

// Every block the program is read into, chained, so that release_program frees them all.
struct Allocation {
    Allocation *next;
    // Aligned for the widest standard type, since the same block form holds characters, pointers
    // and nodes.
    alignas(max_align_t) unsigned char bytes[];
};
Allocation *allocations = nullptr;

// A zero count still gets room for one element, so an empty array has a pointer of its own. The
// memory comes zeroed, which leaves the numbers a node's shape does not use at 0.
void *allocate(size_t count, size_t size) {
    size_t bytes = (count == 0 ? 1 : count) * size;
    auto *made = static_cast<Allocation *>(std::calloc(1, sizeof(Allocation) + bytes));
    if (made == nullptr) fail(usage_status, "out of memory reading the program file");
    made->next = allocations;
    allocations = made;
    return made->bytes;
}

template <typename T>
T *allocate_array(size_t count) {
    return static_cast<T *>(allocate(count, sizeof(T)));
}

void skip_blanks(Text &text) {
    while (text.at < text.end && (*text.at == ' ' || *text.at == '\n')) ++text.at;
}

int64_t read_number(Text &text) {
    skip_blanks(text);
    bool negative = text.at < text.end && *text.at == '-';
    if (negative) ++text.at;
    if (text.at == text.end || *text.at < '0' || *text.at > '9') malformed("a number expected");
    // Gathered unsigned so that the lowest 64-bit value can be read: -9223372036854775808 gathers
    // 2^63, which would overflow a signed integer, and 0 - value then converts to it.
    uint64_t value = 0;
    while (text.at < text.end && *text.at >= '0' && *text.at <= '9') value = value * 10 + (*text.at++ - '0');
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// The limit keeps the value within int and bounds the arrays allocated from it.
int read_count(Text &text) {
    int64_t count = read_number(text);
    if (count < 0 || count > 1000000) malformed("a count out of range");
    return static_cast<int>(count);
}

void expect_word(Text &text, const char *word) {
    skip_blanks(text);
    size_t length = std::strlen(word);
    // The length is compared first so that memcmp stays inside the file's bytes.
    if (static_cast<size_t>(text.end - text.at) < length || std::memcmp(text.at, word, length) != 0)
        malformed(word);
    text.at += length;
}

// The letter's shape tells how many numbers and children to read. Children are read by recursion,
// so the stack used grows with the depth of the tree.
Node *read_node(Text &text) {
    skip_blanks(text);
    if (text.at == text.end) malformed("a node expected");
    const qelgen_format::NodeShape *shape = qelgen_format::shape_of(*text.at++);
    if (shape == nullptr) malformed("an unknown node");
    Node *node = allocate_array<Node>(1);
    node->letter = shape->letter;
    for (int i = 0; i < shape->numbers; ++i) node->numbers[i] = read_number(text);
    // The numbers must be in by now, as a shape with -1 children takes its count from one of them:
    // for "g 3 2", children_from is 1, so numbers[1] gives two children. The range is tested
    // before the value is narrowed to int.
    int64_t children = shape->children >= 0 ? shape->children : node->numbers[shape->children_from];
    if (children < 0 || children > 1000000) malformed("a child count out of range");
    node->child_count = static_cast<int>(children);
    node->children = allocate_array<Node *>(node->child_count);
    for (int i = 0; i < node->child_count; ++i) node->children[i] = read_node(text);
    return node;
}

void read_literals(Text &text, Program &program) {
    expect_word(text, "L");
    program.literal_count = read_count(text);
    program.literals = allocate_array<const char *>(program.literal_count);
    for (int i = 0; i < program.literal_count; ++i) {
        int length = read_count(text);
        // The text starts right after the ':' and is taken by length, with no blanks skipped, so
        // it may hold blanks, digits or line ends: 3:a b is the three bytes "a b".
        if (text.at == text.end || *text.at++ != ':') malformed("a literal's ':' expected");
        if (text.end - text.at < length) malformed("a literal cut short");
        program.literals[i] = add_literal(text.at, static_cast<size_t>(length));
        text.at += length;
    }
    // Must follow the last add_literal, because the pool cannot be written once sealed.
    seal_literal_pool();
}

struct Layout {
    size_t size;
    size_t alignment;
};

// The last return serves strings, which are held as pointers; read_record rejects kinds out of
// range before asking.
Layout layout_of(int kind) {
    if (kind == qelgen_format::kind_int) return {sizeof(int32_t), alignof(int32_t)};
    if (kind == qelgen_format::kind_char) return {1, 1};
    return {sizeof(void *), alignof(void *)};
}

size_t round_up(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Each field goes at the next offset that suits its alignment, and the size is rounded up so that
// records laid end to end stay aligned. With 8-byte pointers, char, int, string, char get offsets
// 0, 4, 8 and 16; the end at 17 rounds up to a size of 24. A record without fields gets size 1.
void read_record(Text &text, RecordType &record) {
    record.field_count = read_count(text);
    record.kinds = allocate_array<int>(record.field_count);
    record.offsets = allocate_array<size_t>(record.field_count);
    size_t offset = 0;
    record.alignment = 1;
    for (int i = 0; i < record.field_count; ++i) {
        record.kinds[i] = static_cast<int>(read_number(text));
        if (record.kinds[i] < 0 || record.kinds[i] > qelgen_format::kind_string) malformed("a field kind");
        Layout field = layout_of(record.kinds[i]);
        offset = round_up(offset, field.alignment);
        record.offsets[i] = offset;
        offset += field.size;
        if (field.alignment > record.alignment) record.alignment = field.alignment;
    }
    record.size = round_up(offset == 0 ? 1 : offset, record.alignment);
}

void read_records(Text &text, Program &program) {
    expect_word(text, "R");
    program.record_count = read_count(text);
    program.records = allocate_array<RecordType>(program.record_count);
    for (int i = 0; i < program.record_count; ++i) read_record(text, program.records[i]);
}

void read_functions(Text &text, Program &program) {
    expect_word(text, "F");
    program.function_count = read_count(text);
    if (program.function_count == 0) malformed("no _qel_main");
    program.functions = allocate_array<Function>(program.function_count);
    for (int i = 0; i < program.function_count; ++i) {
        Function &function = program.functions[i];
        function.parameters = read_count(text);
        function.locals = read_count(text);
        // Parameters take the first of the local slots, so the locals count includes them.
        if (function.parameters > function.locals) malformed("more parameters than locals");
        function.body = read_node(text);
        if (function.body->letter != '{') malformed("a function's body is not a block");
    }
}

// Once a step fails the later ones are skipped, yet the file is closed on both paths before the
// failure is told. Binary mode keeps the bytes as they are on disk, which the literals' byte
// lengths rely on.
Text read_whole_file(const char *path) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) fail(usage_status, "cannot open the program file");
    bool failed = std::fseek(file, 0, SEEK_END) != 0;
    long size = failed ? -1 : std::ftell(file);
    failed = failed || size < 0 || std::fseek(file, 0, SEEK_SET) != 0;
    char *bytes = failed ? nullptr : static_cast<char *>(allocate(static_cast<size_t>(size), 1));
    failed = failed || std::fread(bytes, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size);
    std::fclose(file);
    if (failed) fail(usage_status, "cannot read the program file");
    return {bytes, bytes + size};
}

}  // namespace

void release_program() {
    while (allocations != nullptr) {
        // Taken before the free, since the link lies inside the block being freed. The chain ends
        // up null, so a second call does nothing.
        Allocation *next = allocations->next;
        std::free(allocations);
        allocations = next;
    }
}

Program read_program(const char *path) {
    Text text = read_whole_file(path);
    expect_word(text, qelgen_format::magic);
    Program program{};
    read_literals(text, program);
    read_records(text, program);
    read_functions(text, program);
    return program;
}

}  // namespace qelgen_run
