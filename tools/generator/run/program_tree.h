// A generated program as qelgen-run holds it: its literals (in a read-only pool), its
// record types laid out as a compiler lays out their fields, and its functions' trees.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace qelgen_run {

struct Node {
    char letter;
    int64_t numbers[2];
    int child_count;
    Node **children;
};

struct RecordType {
    int field_count;
    int *kinds;
    size_t *offsets;
    size_t size;
    size_t alignment;  // of its widest field
};

struct Function {
    int parameters;
    int locals;
    Node *body;
};

struct Program {
    int literal_count;
    const char **literals;  // in the pool, NUL-terminated
    int record_count;
    RecordType *records;
    int function_count;
    Function *functions;  // the first is _qel_main
};

}  // namespace qelgen_run
