// The fault-free read on its own, by process_vm_readv (where the system has it) and
// through a pipe: strings read whole across pages, and memory that cannot be read
// reported, never faulted on, whichever way the bytes are copied.
#include "fault_free_read.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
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

Read read_by(const qel_copy_pipe *pipe, const char *string) {
    std::string text;
    auto append = [](const char *part, std::size_t length, void *context) {
        static_cast<std::string *>(context)->append(part, length);
    };
    bool readable = qel_read_string(pipe, string, append, &text);
    return {readable, text};
}

TEST(FaultFreeRead, ReadsStringsWholeAndReportsWhatCannotBeRead) {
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
    std::vector<std::pair<const char *, const qel_copy_pipe *>> ways = {{"through a pipe", &pipe}};
    if (qel_process_vm_readv_works()) ways.push_back({"by process_vm_readv", nullptr});
    for (const auto &[way, through] : ways) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + way);
            Read result = read_by(through, c.string);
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
    EXPECT_EQ(outcome.exit_status, 0) << "the pipe's ends: " << outcome.err;
}

}  // namespace
