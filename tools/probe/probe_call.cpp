// qelprobe-call: makes one call into the runtime, console or text library, the case
// named on its command line, the way a program of the suite would (linked like them, so
// that LD_LIBRARY_PATH puts another runtime in place of ours).
//
//   qelprobe-call --list   prints the table: name, operation, arguments, meaning, what
//                          is printed before the call, the contract ("outside",
//                          "within", "open-end", "ends-run") and what a correct runtime may give
//                          back (none or more), tab-separated, a case a line
//   qelprobe-call CASE     starts the runtime (unless the case says not to), writes the
//                          stream markers, prints what the case prints before, makes
//                          the call; records in the file $QELPROBE_RECORD how far it got
//                          and what came back (call_protocol.h), stops the runtime and
//                          exits 0
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "call_case.h"
#include "call_protocol.h"
#include "qelrt.h"
#include "qeltty.h"

namespace probe_call {

bool runtime_running = false;

void stop_runtime() {
    qel_runtime_cleanup();
    runtime_running = false;
}

}  // namespace probe_call

using namespace probe_call;

namespace {

constexpr int usage_status = 2;

void write_text(int fd, const char *text) {
    if (fd >= 0) (void)!write(fd, text, std::strlen(text));
}

const char *contract_name(Contract contract) {
    switch (contract) {
        case Contract::outside: return "outside";
        case Contract::within: return "within";
        case Contract::open_end: return "open-end";
        case Contract::ends_run: return "ends-run";
    }
    return "outside";
}

void list_cases() {
    for (std::size_t i = 0; i < case_count; ++i) {
        const CallCase &each = cases[i];
        std::printf("%s.%s\t%s\t%s\t%s\t%s\t%s", each.operation, each.label, each.operation, each.arguments,
                    each.meaning, each.before, contract_name(each.contract));
        for (const char *answer : each.answers) {
            if (answer != nullptr && *answer != '\0') std::printf("\t%s", answer);
        }
        std::printf("\n");
    }
}

// The first bytes of a string that came back, read without trusting the address.
void describe_string(int fd, const void *text) {
    char bytes[41] = {};
    iovec local{bytes, sizeof bytes - 1}, remote{const_cast<void *>(text), sizeof bytes - 1};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) <= 0) {
        write_text(fd, "returned an unreadable string");
        return;
    }
    write_text(fd, "returned the string \"");
    for (const char *c = bytes; *c != '\0'; ++c) {
        char shown[8];
        unsigned char byte = static_cast<unsigned char>(*c);
        std::snprintf(shown, sizeof shown, byte >= 0x20 && byte < 0x7f && byte != '"' ? "%c" : "\\x%02x",
                      byte);
        write_text(fd, shown);
    }
    write_text(fd, std::strlen(bytes) == sizeof bytes - 1 ? "\"..." : "\"");
}

// A long string, compared byte for byte with what it must hold, read in pieces without
// trusting the address: its length, and where it first differs.
void describe_string_holding(int fd, const void *text, const char *expected, std::size_t expected_length) {
    constexpr std::size_t most_read = std::size_t{64} << 20;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t length = none, differs = none, at = 0;
    while (length == none && at < most_read) {
        char piece[4096];
        iovec local{piece, sizeof piece},
            remote{const_cast<char *>(static_cast<const char *>(text)) + at, sizeof piece};
        ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (got <= 0) break;
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) && length == none; ++i, ++at) {
            char wanted = at < expected_length ? expected[at] : '\0';
            if (differs == none && (at > expected_length || piece[i] != wanted)) differs = at;
            if (piece[i] == '\0') length = at;
        }
    }
    char shown[160];
    if (length == none) {
        std::snprintf(shown, sizeof shown, "returned a string unreadable or without a NUL after %zu bytes",
                      at);
    } else if (differs == none) {
        std::snprintf(shown, sizeof shown, "returned a string of %zu bytes, each as expected", length);
    } else {
        std::snprintf(shown, sizeof shown,
                      "returned a string of %zu bytes, unlike the %zu expected from byte %zu", length,
                      expected_length, differs);
    }
    write_text(fd, shown);
}

void describe(int fd, const Returned &returned) {
    char text[64];
    switch (returned.kind) {
        case Returned::Kind::nothing: write_text(fd, "returned"); return;
        case Returned::Kind::integer:
            std::snprintf(text, sizeof text, "returned %lld", static_cast<long long>(returned.number));
            break;
        case Returned::Kind::character:
            std::snprintf(text, sizeof text, "returned the char %lld",
                          static_cast<long long>(returned.number));
            break;
        case Returned::Kind::address:
            std::snprintf(text, sizeof text,
                          returned.pointer == nullptr ? "returned null" : "returned an address");
            break;
        case Returned::Kind::same_address:
            write_text(fd, returned.pointer == nullptr             ? "returned null"
                           : returned.pointer == returned.expected ? "returned the address given"
                                                                   : "returned another address");
            return;
        case Returned::Kind::string:
            if (returned.pointer == nullptr) {
                write_text(fd, "returned a null string");
            } else if (returned.expected != nullptr) {
                describe_string_holding(fd, returned.pointer, static_cast<const char *>(returned.expected),
                                        returned.expected_length);
            } else {
                describe_string(fd, returned.pointer);
            }
            return;
    }
    write_text(fd, text);
}

// Opened before the case runs, and kept off descriptors 0 to 2, which a case may close.
int open_record_file() {
    const char *path = std::getenv(probe_protocol::record_variable);
    if (path == nullptr) return -1;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

// Through stdio and flushed at once, so that the marker follows whatever the runtime
// printed while it loaded and started, on either stream, and precedes the case's output
// whether the runtime writes through stdio or not.
void write_markers() {
    std::fputs(probe_protocol::stream_marker, stdout);
    std::fflush(stdout);
    std::fputs(probe_protocol::stream_marker, stderr);
    std::fflush(stderr);
}

// Whether NAME is the case's name: its operation's, a dot and its label.
bool has_name(const CallCase &each, const char *name) {
    std::size_t operation_length = std::strlen(each.operation);
    return std::strncmp(name, each.operation, operation_length) == 0 && name[operation_length] == '.' &&
           std::strcmp(name + operation_length + 1, each.label) == 0;
}

const CallCase *find_case(const char *name) {
    for (std::size_t i = 0; i < case_count; ++i) {
        if (has_name(cases[i], name)) return &cases[i];
    }
    return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        list_cases();
        return 0;
    }
    const CallCase *chosen = argc == 2 ? find_case(argv[1]) : nullptr;
    if (chosen == nullptr) {
        std::fprintf(stderr, "usage: qelprobe-call --list | CASE (a name from the list)\n");
        return usage_status;
    }
    int record_fd = open_record_file();
    write_text(record_fd, probe_protocol::started_line);
    if (chosen->start == Start::running) {
        qel_runtime_init();
        runtime_running = true;
    }
    write_markers();
    if (*chosen->before != '\0') print(chosen->before);
    write_text(record_fd, probe_protocol::calling_line);
    Returned returned = chosen->call();
    if (record_fd >= 0) {
        describe(record_fd, returned);
        write_text(record_fd, "\n");
    }
    if (runtime_running) qel_runtime_cleanup();
    return 0;
}
