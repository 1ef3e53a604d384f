#include "checks.h"

#include "failure.h"
#include "loaded_objects.h"
#include "readable.h"

void qelrt_fail_not_running(const char *operation) {
    qel_runtime_error("%s: the runtime is not running", operation);
}

void qelrt_check_divisor(const char *operation, std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0) qel_runtime_error("%s: integer divide by zero (%d by 0)", operation, dividend);
}

// The operation is written into the formats: a failing run's last message then costs
// no more to format than the values.
void qelrt_check_array_shape(std::size_t element_size, std::int32_t count) {
    if (count < 0) qel_runtime_error("qel_array_alloc: negative array length %d", count);
    if (element_size == 0) qel_runtime_error("qel_array_alloc: element size 0");
}

qel_array qelrt_check_array(const char *operation, qel_array array, std::size_t element_size) {
    qelrt_check_running(operation);
    if (array == nullptr) qel_runtime_error("%s: null array", operation);
    if (!qelrt_is_block_start(array, BlockKind::array)) {
        qel_runtime_error("%s: %p is not an array made by this run", operation, static_cast<void *>(array));
    }
    if (element_size != array->element_size) {
        qel_runtime_error("%s: element size %zu does not match the array's element size %zu", operation,
                          element_size, array->element_size);
    }
    return array;
}

void *qelrt_checked_element_slowly(const char *operation, qel_array array, std::int32_t index,
                                   std::size_t element_size) {
    qelrt_check_array(operation, array, element_size);
    if (!qelrt_index_in(array->count, index)) {
        qel_runtime_error("%s: index out of range [%d] with length %d", operation, index, array->count);
    }
    return qelrt_element_of(array, index, element_size);
}

void *qelrt_check_address_slowly(const char *operation, void *address) {
    qelrt_check_running(operation);
    if (address == nullptr) qel_runtime_error("%s: null address", operation);
    Block block{};
    if (qelrt_find_block(address, &block) && block.kind == BlockKind::array) {
        block.begin += sizeof(qel_array_header);  // an array's header is the runtime's, not the program's
        block.size -= sizeof(qel_array_header);
    }
    if (!qelrt_block_holds(block, address)) {
        qel_runtime_error("%s: %p is not inside the runtime's live storage", operation, address);
    }
    qelrt_storage.recent_dereferenced[1] = qelrt_storage.recent_dereferenced[0];
    qelrt_storage.recent_dereferenced[0] = block;
    return address;
}

namespace {

// The operation and argument that one of our libraries has checked for the program,
// when one has; otherwise name as it is.
ArgumentName as_the_program_called(ArgumentName name) {
    const qel_argument_name *checked = qelrt_argument_being_checked();
    return checked != nullptr ? ArgumentName{checked->operation, checked->argument} : name;
}

[[noreturn]] void fail_string(ArgumentName name, const char *string, const char *problem) {
    name = as_the_program_called(name);
    qel_runtime_error("%s: %s %p %s", name.operation, name.argument, static_cast<const void *>(string),
                      problem);
}

// A literal is accepted, or rejected when its segment does not end it; none says neither.
bool accepted_literal(ArgumentName name, const char *string, LiteralKind kind) {
    if (kind == LiteralKind::unterminated_read_only)
        fail_string(name, string, "has no NUL before the end of its read-only segment");
    if (kind == LiteralKind::unterminated_writable)
        fail_string(name, string, "has no NUL before the end of its writable segment");
    return kind == LiteralKind::terminated;
}

// What keeps a string that the runtime read from being taken, or null when nothing does:
// a byte before its NUL that cannot be read, or a system that forbids every way of reading.
const char *reading_problem(Readability readability) {
    if (readability == Readability::unreadable) return "cannot be read up to a NUL";
    if (readability == Readability::unknown)
        return "cannot be checked: the system refuses every way of reading it without a fault";
    return nullptr;
}

}  // namespace

const char *qelrt_check_string_slowly(ArgumentName name, const char *string) {
    if (!qelrt_running()) qelrt_fail_not_running(as_the_program_called(name).operation);
    if (string == nullptr) {
        name = as_the_program_called(name);
        qel_runtime_error("%s: %s is null", name.operation, name.argument);
    }
    if (accepted_literal(name, string, qelrt_program_literal_kind(string))) return string;
    Block block{};
    if (qelrt_find_block(string, &block)) return string;  // the zero byte after every block ends it
    if (accepted_literal(name, string, qelrt_program_literal_kind_once_learnt(string))) return string;
    const LoadedObjects &objects = qelrt_loaded_objects();
    if (accepted_literal(name, string, qelrt_object_literal_kind(objects, string))) return string;
    if (!objects.foreign_strings) {
        fail_string(name, string, "is neither a string literal nor in the runtime's live storage");
    }
    if (const char *problem = reading_problem(qelrt_string_readability(string)))
        fail_string(name, string, problem);
    return string;
}

const char *qelrt_check_message(ArgumentName name, const char *message) {
    if (message == nullptr) qel_runtime_error("%s: %s is null", name.operation, name.argument);
    if (qelrt_is_recent_literal(message)) return message;
    if (const char *problem = reading_problem(qelrt_string_readability(message))) {
        qel_runtime_error("%s: %s %p %s", name.operation, name.argument, static_cast<const void *>(message),
                          problem);
    }
    return message;
}
