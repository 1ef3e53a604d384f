// The serialised form of a generated program, which qelgen writes and qelgen-run reads:
// what each node is and how many numbers and children follow its letter.  Header-only
// and allocation-free, so that qelgen-run (C library only) and the tool share it.
//
// A file is "qelgen 1", the literal texts, the record types and the functions (the
// first is _qel_main), every token parted by a blank or a line end:
//   L <count> then per literal <length>:<bytes>
//   R <count> then per record type <field count> <field kind>...
//   F <count> then per function <parameters> <locals> <block>
// A node is its letter, its numbers, then its children; a block '{' has its count of
// statements as its one number and that many children.
#pragma once

#include <stdint.h>

namespace qelgen_format {

inline constexpr const char magic[] = "qelgen 1";

// What a store, a load, an element or a field holds.
enum ValueKind : int { kind_int = 0, kind_char = 1, kind_string = 2 };

struct NodeShape {
    char letter;
    int numbers;   // fixed numbers after the letter
    int children;  // fixed children; -1: as many as the number at children_from
    int children_from;
};

// Statements, then expressions.
inline constexpr NodeShape shapes[] = {
    {'{', 1, -1, 0},  // block: statement count, statements
    {'v', 1, 1, 0},   // local slot = value
    {'p', 0, 1, 0},   // print(string)
    {'n', 0, 1, 0},   // println(string)
    {'i', 0, 1, 0},   // printint(int)
    {'?', 0, 3, 0},   // if (condition) block else block
    {'w', 2, 1, 0},   // for (slot = 0; slot < count; slot += 1) block
    {'s', 1, 2, 0},   // store kind: address, then value, through qel_deref of the address
    {'r', 0, 1, 0},   // return int
    {'x', 0, 1, 0},   // an expression for its effect
    {'a', 1, 0, 0},   // qel_abort(qel_string_tocstr(literal))
    {'e', 1, 0, 0},   // qel_error(literal)
    {'k', 1, 0, 0},   // int constant
    {'c', 1, 0, 0},   // char constant, an ASCII code
    {'l', 1, 0, 0},   // local slot
    {'+', 0, 2, 0},   // wrapping arithmetic
    {'-', 0, 2, 0},  {'*', 0, 2, 0},  {'/', 0, 2, 0},  // qel_idiv
    {'%', 0, 2, 0},                                    // qel_imod
    {'<', 0, 2, 0},                                    // comparisons, 1 or 0
    {'=', 0, 2, 0},  {'g', 2, -1, 1},                  // call function: its index, argument count, arguments
    {'L', 1, 0, 0},                                    // string literal by index
    {'j', 0, 2, 0},                                    // string_join
    {'y', 0, 0, 0},                                    // readline
    {'z', 0, 1, 0},                                    // string_length
    {'t', 0, 1, 0},                                    // string_to_chararray
    {'f', 0, 1, 0},                                    // string_from_chararray
    {'o', 0, 1, 0},                                    // char_ord
    {'h', 0, 1, 0},                                    // char_chr
    {'A', 1, 1, 0},                                    // qel_array_alloc of element kind: count
    {'N', 1, 0, 0},                                    // qel_alloc of record type
    {'E', 1, 2, 0},                                    // qel_array_sub of element kind: array, index
    {'D', 2, 1, 0},  // &qel_deref(record)->field: record type, field, record
    {'P', 0, 1, 0},  // qel_deref(address)
    {'V', 1, 1, 0},  // load of kind from address
};

inline constexpr const NodeShape *shape_of(char letter) {
    for (const NodeShape &shape : shapes)
        if (shape.letter == letter) return &shape;
    return nullptr;
}

inline constexpr bool is_statement(char letter) {
    return letter == '{' || letter == 'v' || letter == 'p' || letter == 'n' || letter == 'i' ||
           letter == '?' || letter == 'w' || letter == 's' || letter == 'r' || letter == 'x' ||
           letter == 'a' || letter == 'e';
}

inline constexpr int most_numbers = 2;

}  // namespace qelgen_format
