/*
 * Runs the program by walking its tree. run_program enters function 0 through call_function, which
 * gives each call a Frame of its own; execute carries out statements and evaluate works out
 * expressions, both recursively. Output, readlines and endings are logged before the library call
 * they belong to, so the log has them even if that call does not come back. A tree that cannot be
 * run ends in fail with usage_status, a misaligned address with check_failed_status.
 */
#include "interpreter.h"

#include <cstdint>
#include <cstdlib>

#include "../tree_format.h"
#include "failure.h"
#include "output_log.h"
#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"
#include "tree_reader.h"

namespace qelgen_run {

namespace {

using Value = int64_t;
namespace format = qelgen_format;

// A Value holds either an int or the bits of a pointer, and nothing in it tells which. The node's
// letter and kind decide, so each use has to pick the matching conversion.
Value of_pointer(const void *pointer) { return static_cast<Value>(reinterpret_cast<uintptr_t>(pointer)); }
void *pointer_of(Value value) { return reinterpret_cast<void *>(static_cast<uintptr_t>(value)); }
int32_t int_of(Value value) { return static_cast<int32_t>(value); }
qel_string string_of(Value value) { return static_cast<qel_string>(pointer_of(value)); }
qel_array array_of(Value value) { return static_cast<qel_array>(pointer_of(value)); }

// Every kind but int is given the size of a char.
size_t element_size(int64_t kind) { return kind == format::kind_int ? sizeof(int32_t) : sizeof(qel_char); }

// The locals belong to call_function, which frees them. Once returned is set, blocks and loops
// start no further statement; a function that ends without a return gives 0.
struct Frame {
    const Program &program;
    Value *locals;
    bool returned = false;
    Value result = 0;
};

Value evaluate(const Node &node, Frame &frame);
void execute(const Node &node, Frame &frame);

Value call_function(const Program &program, int64_t index, const Value *arguments) {
    if (index < 0 || index >= program.function_count) fail(usage_status, "a call of an unknown function");
    const Function &function = program.functions[index];
    // Locals start as zero. The extra one keeps the size above zero, for which calloc may return
    // null and look like a lack of memory.
    Value *locals = static_cast<Value *>(std::calloc(function.locals + 1, sizeof(Value)));
    if (locals == nullptr) fail(usage_status, "out of memory for a function's locals");
    for (int i = 0; i < function.parameters; ++i) locals[i] = arguments[i];
    Frame frame{program, locals};
    execute(*function.body, frame);
    std::free(locals);
    return frame.result;
}

// Arguments are evaluated from left to right, all before the callee's frame exists. The array
// starts as zeros, and the count is checked before anything is written to it.
Value call(const Node &node, Frame &frame) {
    Value arguments[16] = {};
    if (node.child_count > 16) fail(usage_status, "a call with more than 16 arguments");
    for (int i = 0; i < node.child_count; ++i) arguments[i] = evaluate(*node.children[i], frame);
    return call_function(frame.program, node.numbers[0], arguments);
}

const RecordType &record_type(const Frame &frame, int64_t index) {
    if (index < 0 || index >= frame.program.record_count) fail(usage_status, "an unknown record type");
    return frame.program.records[index];
}

Value allocate_record(const RecordType &record) {
    void *block = qel_alloc(record.size);
    // An address 4 past a multiple of 8 gives 4 for a record aligned to 8; only 0 passes.
    size_t past = reinterpret_cast<uintptr_t>(block) % record.alignment;
    if (past != 0)
        fail(
            check_failed_status,
            "qel_alloc(%zu) returned an address %zu bytes past a multiple of %zu, not aligned for its fields",
            record.size, past, record.alignment);
    return of_pointer(block);
}

Value allocate_array(int64_t kind, int32_t count) {
    // A negative count must end the run inside qel_array_alloc, so the ending is logged while
    // there is still a chance to.
    if (count < 0) log_ending();
    return of_pointer(qel_array_alloc(element_size(kind), count));
}

Value element_address(int64_t kind, qel_array array, int32_t index) {
    size_t size = element_size(kind);
    void *element = qel_array_sub(array, index, size);
    // The element's size serves as its alignment: an int's address has to be a multiple of 4.
    if (reinterpret_cast<uintptr_t>(element) % size != 0)
        fail(check_failed_status,
             "qel_array_sub(%p, %d, %zu) returned %p, not aligned to %zu bytes for its element",
             static_cast<void *>(array), static_cast<int>(index), size, element, size);
    return of_pointer(element);
}

Value field_address(const Node &node, Frame &frame) {
    const RecordType &record = record_type(frame, node.numbers[0]);
    int64_t field = node.numbers[1];
    if (field < 0 || field >= record.field_count) fail(usage_status, "an unknown field");
    Value holder = evaluate(*node.children[0], frame);
    // qel_deref gets the record's own address, before the offset is added. Null plus an offset of
    // 8 would be 8 and no longer look like null.
    return of_pointer(static_cast<char *>(qel_deref(pointer_of(holder))) + record.offsets[field]);
}

// Makes no qel_deref call, unlike store: for a read, the tree asks for one with a 'P' node. A kind
// that is neither int nor char is read as a string.
Value load(int64_t kind, Value address) {
    void *at = pointer_of(address);
    if (kind == format::kind_int) return *static_cast<int32_t *>(at);
    if (kind == format::kind_char) return *static_cast<qel_char *>(at);
    return of_pointer(*static_cast<qel_string *>(at));
}

void store(int64_t kind, Value address, Value value) {
    void *at = qel_deref(pointer_of(address));
    if (kind == format::kind_int) {
        *static_cast<int32_t *>(at) = int_of(value);
    } else if (kind == format::kind_char) {
        *static_cast<qel_char *>(at) = static_cast<qel_char>(value);
    } else {
        *static_cast<qel_string *>(at) = string_of(value);
    }
}

const char *literal(const Frame &frame, int64_t index) {
    if (index < 0 || index >= frame.program.literal_count) fail(usage_status, "an unknown literal");
    return frame.program.literals[index];
}

// The operands are cut to 32 bits first. The five operations go through the runtime, while
// comparisons are made here and give 1 or 0. The default is '=', the one letter left of those
// evaluate passes on.
Value arithmetic(char letter, Value left, Value right) {
    int32_t a = int_of(left), b = int_of(right);
    switch (letter) {
        case '+': return qel_add(a, b);
        case '-': return qel_sub(a, b);
        case '*': return qel_mul(a, b);
        case '/': return qel_idiv(a, b);
        case '%': return qel_imod(a, b);
        case '<': return a < b;
        default: return a == b;
    }
}

Value evaluate_one(const Node &node, Frame &frame) {
    switch (node.letter) {
        case 'j': {
            // Kept in variables to fix the order: C++ does not say which argument of a call is
            // evaluated first, and either side may read a line or call a function.
            Value left = evaluate(*node.children[0], frame);
            Value right = evaluate(*node.children[1], frame);
            return of_pointer(string_join(string_of(left), string_of(right)));
        }
        case 'y': log_readline(); return of_pointer(readline());
        case 'z': return string_length(string_of(evaluate(*node.children[0], frame)));
        case 't': return of_pointer(string_to_chararray(string_of(evaluate(*node.children[0], frame))));
        case 'f': return of_pointer(string_from_chararray(array_of(evaluate(*node.children[0], frame))));
        case 'o': return char_ord(int_of(evaluate(*node.children[0], frame)));
        case 'h': return char_chr(int_of(evaluate(*node.children[0], frame)));
        case 'A': return allocate_array(node.numbers[0], int_of(evaluate(*node.children[0], frame)));
        case 'N': return allocate_record(record_type(frame, node.numbers[0]));
        case 'E': {
            // The array comes before the index, for the same reason as in a join.
            Value array = evaluate(*node.children[0], frame);
            Value index = evaluate(*node.children[1], frame);
            return element_address(node.numbers[0], array_of(array), int_of(index));
        }
        case 'D': return field_address(node, frame);
        case 'P': return of_pointer(qel_deref(pointer_of(evaluate(*node.children[0], frame))));
        case 'V': return load(node.numbers[0], evaluate(*node.children[0], frame));
        case 'g': return call(node, frame);
        default: fail(usage_status, "'%c' is no expression", node.letter);
    }
}

// Handles constants, locals, literals and arithmetic, and leaves the other letters to
// evaluate_one, which rejects those it does not know.
Value evaluate(const Node &node, Frame &frame) {
    switch (node.letter) {
        case 'k': return int_of(node.numbers[0]);
        case 'c': return static_cast<qel_char>(node.numbers[0]);
        case 'l': return frame.locals[node.numbers[0]];
        case 'L': return of_pointer(literal(frame, node.numbers[0]));
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
        case '<':
        case '=': {
            Value left = evaluate(*node.children[0], frame);
            Value right = evaluate(*node.children[1], frame);
            return arithmetic(node.letter, left, right);
        }
        default: return evaluate_one(node, frame);
    }
}

void print_text(const Node &node, Frame &frame, bool line) {
    qel_string text = string_of(evaluate(*node.children[0], frame));
    log_text(text);
    if (!line) {
        print(text);
        return;
    }
    // A println is logged as two entries, the text and then a line end, though it is one call.
    log_line_end();
    println(text);
}

void loop(const Node &node, Frame &frame) {
    // The counter is one of the function's locals, taken by reference, so the body sees it change.
    // A bound of 3 runs the body with 0, 1 and 2 and leaves 3 in the local; a bound of 0 or less
    // skips the body and leaves 0.
    Value &counter = frame.locals[node.numbers[0]];
    for (counter = 0; int_of(counter) < node.numbers[1] && !frame.returned;
         counter = qel_add(int_of(counter), 1))
        execute(*node.children[0], frame);
}

void execute_block(const Node &node, Frame &frame) {
    for (int i = 0; i < node.child_count && !frame.returned; ++i) execute(*node.children[i], frame);
}

void execute(const Node &node, Frame &frame) {
    switch (node.letter) {
        case '{': execute_block(node, frame); break;
        case 'v': frame.locals[node.numbers[0]] = evaluate(*node.children[0], frame); break;
        case 'p': print_text(node, frame, false); break;
        case 'n': print_text(node, frame, true); break;
        case 'i': {
            int32_t value = int_of(evaluate(*node.children[0], frame));
            log_int(value);
            printint(value);
            break;
        }
        // Child 0 is the condition, child 1 is taken when it is not zero and child 2 when it is,
        // so both branches must be present.
        case '?': execute(*node.children[evaluate(*node.children[0], frame) != 0 ? 1 : 2], frame); break;
        case 'w': loop(node, frame); break;
        case 's': {
            // The address is worked out before the value, and store calls qel_deref only after
            // both.
            Value address = evaluate(*node.children[0], frame);
            Value value = evaluate(*node.children[1], frame);
            store(node.numbers[0], address, value);
            break;
        }
        case 'r':
            // Results are ints; a wider value is cut to 32 bits.
            frame.result = int_of(evaluate(*node.children[0], frame));
            frame.returned = true;
            break;
        case 'x': (void)evaluate(*node.children[0], frame); break;
        case 'a':
            // Logged first, since qel_abort is not meant to return. If it does, the statements
            // after it run and their output is logged as well.
            log_ending();
            qel_abort(qel_string_tocstr(literal(frame, node.numbers[0])));
            break;
        case 'e':
            log_ending();
            qel_error(literal(frame, node.numbers[0]));
            break;
        default: fail(usage_status, "'%c' is no statement", node.letter);
    }
}

}  // namespace

// Function 0 is entered without arguments, so it must have no parameters. A program with no
// functions ends in call_function's index check.
int32_t run_program(const Program &program) { return int_of(call_function(program, 0, nullptr)); }

}  // namespace qelgen_run
