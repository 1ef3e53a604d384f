// qelprobe-call: makes one out-of-contract call into the runtime, console or text
// library, the case named on its command line, the way a program of the suite would
// (linked like them, so that LD_LIBRARY_PATH puts another runtime in place of ours).
//
//   qelprobe-call --list   prints the table: name, operation, arguments, meaning, what
//                          is printed before the call and what a correct runtime may
//                          give back (mostly nothing), tab-separated, a case a line
//   qelprobe-call CASE     starts the runtime (unless the case says not to), prints what
//                          the case prints before, makes the call; when the call comes
//                          back, writes what came back to the file $QELPROBE_RETURNED,
//                          stops the runtime and exits 0
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "call_case.h"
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

void write_text(int fd, const char *text) { (void)!write(fd, text, std::strlen(text)); }

void list_cases() {
    for (std::size_t i = 0; i < case_count; ++i) {
        const CallCase &each = cases[i];
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", each.name, each.operation, each.arguments, each.meaning,
                    each.before, each.right_answer);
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
        case Returned::Kind::string:
            if (returned.pointer == nullptr) {
                write_text(fd, "returned a null string");
            } else {
                describe_string(fd, returned.pointer);
            }
            return;
    }
    write_text(fd, text);
}

// Opened before the case runs, and kept off descriptors 0 to 2, which a case may close.
int open_returned_file() {
    const char *path = std::getenv("QELPROBE_RETURNED");
    if (path == nullptr) return -1;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

const CallCase *find_case(const char *name) {
    for (std::size_t i = 0; i < case_count; ++i) {
        if (std::strcmp(cases[i].name, name) == 0) return &cases[i];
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
    int returned_fd = open_returned_file();
    if (chosen->start == Start::running) {
        qel_runtime_init();
        runtime_running = true;
    }
    if (*chosen->before != '\0') print(chosen->before);
    Returned returned = chosen->call();
    if (returned_fd >= 0) describe(returned_fd, returned);
    if (runtime_running) qel_runtime_cleanup();
    return 0;
}
