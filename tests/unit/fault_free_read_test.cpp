// The fault-free read on its own, by process_vm_readv (where the system has it), through
// a pipe and in place: strings read whole across pages, and memory that cannot be read
// reported, never faulted on, whichever way the bytes are read.
#include "fault_free_read.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "launch.h"

namespace {

// Five pages: two that can be read, one that cannot (PROT_NONE), one that can, and one
// not mapped at all.  Those that can be read are filled with 'x'.
class Pages {
  public:
    Pages() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void *mapped = mmap(nullptr, 5 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<char *>(mapped);
        std::memset(base_, 'x', 4 * size_);
        mprotect(page(2), size_, PROT_NONE);
        munmap(page(4), size_);
    }
    ~Pages() { munmap(base_, 4 * size_); }
    Pages(const Pages &) = delete;
    Pages &operator=(const Pages &) = delete;

    char *page(std::size_t index) const { return base_ + index * size_; }
    std::size_t size() const { return size_; }

  private:
    std::size_t size_;
    char *base_;
};

struct Read {
    bool readable;
    std::string text;
};

void append(const char *part, std::size_t length, void *context) {
    static_cast<std::string *>(context)->append(part, length);
}

Read read_by(const qel_copy_pipe *pipe, const char *string) {
    std::string text;
    bool readable = qel_read_string(pipe, string, append, &text);
    return {readable, text};
}

// A read that says whether it was refused: the cases take it as unreadable then, which
// they never expect of a way the system offers.
Read read_ending(qel_read_end (*read)(const char *, std::string &), const char *string) {
    std::string text;
    return {read(string, text) == qel_read_whole, text};
}

TEST(FaultFreeRead, ReadsStringsWholeAndReportsWhatCannotBeRead) {
    qel_this_process();  // maps the page the pid is kept in first, where it cannot fill the hole below
    Pages pages;
    char *across = pages.page(1) - 10;  // ten bytes before the second page, five after it
    std::memcpy(across, "0123456789abcde", 16);
    std::size_t to_the_end = pages.size() - 101;  // from byte 100 of the second page to its last
    pages.page(2)[-1] = '\0';
    char on_the_stack[] = "stack";
    struct Case {
        const char *name;
        const char *string;
        bool readable;
        std::string text;
    };
    const Case cases[] = {
        {"a short string", "short", true, "short"},
        {"the empty string", "", true, ""},
        {"a string across a page boundary", across, true, "0123456789abcde"},
        {"a string whose NUL ends the page before one that cannot be read", pages.page(1) + 100, true,
         std::string(to_the_end, 'x')},
        {"a page that cannot be read", pages.page(2), false, ""},
        {"a string that runs into an unmapped page", pages.page(4) - 16, false, ""},
        {"an unmapped page", pages.page(4), false, ""},
        {"a string on the stack after a failed read", on_the_stack, true, "stack"},
    };
    qel_copy_pipe pipe;
    ASSERT_TRUE(qel_copy_pipe_open(&pipe));
    using Way = std::function<Read(const char *)>;
    std::vector<std::pair<const char *, Way>> ways = {
        {"through a pipe", [&](const char *string) { return read_by(&pipe, string); }},
        {"in place", [](const char *string) {
             return read_ending(
                 [](const char *s, std::string &text) { return qel_read_string_in_place(s, append, &text); },
                 string);
         }}};
    if (qel_process_vm_readv_works()) {
        ways.push_back({"by process_vm_readv", [](const char *string) { return read_by(nullptr, string); }});
        ways.push_back({"by process_vm_readv from the kept pid", [](const char *string) {
                            return read_ending(
                                [](const char *s, std::string &text) {
                                    return qel_read_string_from(qel_this_process(), s, append, &text);
                                },
                                string);
                        }});
    }
    for (const auto &[way, read] : ways) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + way);
            Read result = read(c.string);
            EXPECT_EQ(result.readable, c.readable);
            if (c.readable) {
                EXPECT_EQ(result.text, c.text);
            }
        }
    }
    qel_copy_pipe_close(&pipe);
    EXPECT_EQ(pipe.read_end, -1);
    EXPECT_EQ(pipe.write_end, -1);
}

// A program may start with a standard stream closed; the pipe must not take its number,
// or the program's writes to that stream would go into the pipe.
TEST(FaultFreeRead, OpensItsPipeAboveTheStandardStreams) {
    qel::ProcessResult outcome = run_in_child([] {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        qel_copy_pipe pipe;
        if (!qel_copy_pipe_open(&pipe)) _exit(2);
        std::fprintf(stderr, "%d %d", pipe.read_end, pipe.write_end);
        bool above = pipe.read_end > STDERR_FILENO && pipe.write_end > STDERR_FILENO;
        _exit(above && qel_read_string(&pipe, "copied", nullptr, nullptr) ? 0 : 1);
    });
    EXPECT_EQ(outcome.ending.exit_status(), 0) << "the pipe's ends: " << outcome.err;
}

// The pid kept from the parent is never the child's: after a fork, a string that only
// the child has is read from the child.
TEST(FaultFreeRead, KeepsThePidOfTheProcessItRunsIn) {
    if (!qel_process_vm_readv_works()) GTEST_SKIP() << "no process_vm_readv here";
    long parent = qel_this_process();
    EXPECT_EQ(parent, getpid());
    qel::ProcessResult outcome = run_in_child([] {
        auto *page = static_cast<char *>(
            mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::strcpy(page, "only the child's");
        std::string text;
        qel_read_end end = qel_read_string_from(qel_this_process(), page, append, &text);
        std::fprintf(stderr, "%ld %d %s", qel_this_process() - getpid(), end, text.c_str());
    });
    EXPECT_EQ(outcome.err, "0 0 only the child's");
}

}  // namespace
