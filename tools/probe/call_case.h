// The probe's cases on the call side: one row per out-of-contract call, with the call
// itself, and what a call gave back, to be described without trusting it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeltext.h"

namespace probe_call {

struct Returned {
    enum class Kind { nothing, integer, character, address, string } kind;
    std::int64_t number;
    const void *pointer;
};

inline Returned nothing() { return {Returned::Kind::nothing, 0, nullptr}; }
inline Returned integer(std::int32_t value) { return {Returned::Kind::integer, value, nullptr}; }
inline Returned character(qel_char value) { return {Returned::Kind::character, value, nullptr}; }
inline Returned address(const void *value) { return {Returned::Kind::address, 0, value}; }
inline Returned string(qel_string value) { return {Returned::Kind::string, 0, value}; }

enum class Start { running, not_started };

struct CallCase {
    const char *name;
    const char *operation;
    const char *arguments;
    const char *meaning;
    const char *before;  // printed with print before the call; "" for nothing
    Start start;
    Returned (*call)();
    const char *right_answer = "";  // what a correct runtime may give back: "returned 0"
};

extern const CallCase cases[];
extern const std::size_t case_count;

// Stops the runtime within a case; the handles made before are then released.
void stop_runtime();

}  // namespace probe_call
