// The probe's cases on the call side: one row per call, with the call itself, and what a
// call gave back, to be described without trusting it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeltext.h"

namespace probe_call {

struct Returned {
    enum class Kind { nothing, integer, character, address, same_address, string } kind;
    std::int64_t number;
    const void *pointer;
    // same_address: the address the call was given.  string: when set, the bytes the
    // string must hold, compared in full (for strings too long to show).
    const void *expected = nullptr;
    std::size_t expected_length = 0;
};

inline Returned nothing() { return {Returned::Kind::nothing, 0, nullptr}; }
inline Returned integer(std::int32_t value) { return {Returned::Kind::integer, value, nullptr}; }
inline Returned character(qel_char value) { return {Returned::Kind::character, value, nullptr}; }
inline Returned address(const void *value) { return {Returned::Kind::address, 0, value}; }
inline Returned string_value(qel_string value) { return {Returned::Kind::string, 0, value}; }
// Described as the address given, another address or null.
inline Returned same_address(const void *given, const void *value) {
    return {Returned::Kind::same_address, 0, value, given};
}
// Described by its length and whether it holds exactly the expected bytes.
inline Returned string_holding(qel_string value, const char *expected, std::size_t length) {
    return {Returned::Kind::string, 0, value, expected, length};
}

enum class Start { running, not_started };

// What the runtime's interface says of the call:
//   outside    nothing: failing is right, and so is an answer among the right ones
//   within     it answers, with one of the right answers
//   open_end   it answers with one of the right answers, or fails: the interface
//              leaves the outcome open (end of input) but fixes any answer
//   ends_run   it ends the run as a failure: it never returns, and never ends with status 0
enum class Contract { outside, within, open_end, ends_run };

inline constexpr std::size_t most_answers = 2;

// A case's name is its operation's, a dot and its label ("qel_idiv.by-zero").
struct CallCase {
    const char *operation;
    const char *label;
    const char *arguments;
    const char *meaning;
    const char *before;  // printed with print before the call; "" for nothing
    Start start;
    Returned (*call)();
    Contract contract = Contract::outside;
    // What a correct runtime may give back, as described ("returned 0"); null or "" for
    // none.
    const char *answers[most_answers] = {};
};

// The cases of one operation, each made by one call that names only its own label.
struct Operation {
    const char *name;
    constexpr CallCase operator()(const char *label, const char *arguments, const char *meaning,
                                  const char *before, Start start, Returned (*call)(),
                                  Contract contract = Contract::outside, const char *answer = nullptr,
                                  const char *other_answer = nullptr) const {
        return {name, label, arguments, meaning, before, start, call, contract, {answer, other_answer}};
    }
};

extern const CallCase cases[];
extern const std::size_t case_count;

// Stops the runtime within a case; the handles made before are then released.
void stop_runtime();

}  // namespace probe_call
