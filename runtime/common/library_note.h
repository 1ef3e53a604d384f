// What marks an ELF file as one of our runtime libraries: a note that each of them
// carries in its loaded read-only data, so that libqelrt can tell our libraries from
// another implementation's without any library exporting a thing for another.  The
// note's descriptor leads to the library's record of the string argument it is
// checking, which names the operation and the argument when libqelrt rejects it.
#pragma once

#include <cstdint>

// The note: name "qelsuite", this type, a descriptor of one 32-bit offset from the
// descriptor to the library's argument record.
#define QEL_NOTE_NAME "qelsuite"
#define QEL_NOTE_TYPE 0x514c0001
constexpr char qel_note_name[] = QEL_NOTE_NAME;
constexpr std::uint32_t qel_note_type = QEL_NOTE_TYPE;

// A string argument as the program sees it: the operation it called and which of its
// arguments the string is ("print", "the text").  The text is held in place, so that a
// name needs no relocation when the library loads.
struct qel_argument_name {
    char operation[24];
    char argument[24];
};

// The string argument this library hands to qel_string_tocstr while the call lasts;
// null at any other time.
extern "C" [[gnu::visibility("hidden")]] const qel_argument_name *qel_library_argument;
