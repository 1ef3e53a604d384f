/*
 * Keeps a fixed table of the process groups now running and, on a caught signal, kills those in
 * it. The handler may do only async-signal-safe work, so it records the signal in an atomic, kills
 * the groups and writes a byte to a pipe. Ordinary code learns of the interruption from the
 * recorded signal or from the pipe, and throws Interrupted. stop_runs takes the same path without
 * a signal being delivered.
 */
#include "interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "directory_registry.h"
#include "strays.h"

namespace qel {

namespace {

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the signal handler, so lock-free: a slot holds a group's id or 0.
std::array<std::atomic<pid_t>, 4096> group_slots{};
std::atomic<int> caught{0};
int wake_read = -1;
int wake_write = -1;

// Async-signal-safe.
void kill_registered_groups() {
    for (auto &slot : group_slots) {
        pid_t group = slot.load();
        if (group > 0) kill(-group, SIGKILL);
    }
}

// Only async-signal-safe calls.
void on_signal(int signal) {
    int saved_errno = errno;
    int none = 0;
    // Only the first signal is kept: a SIGTERM after SIGINT (2) leaves 2 here, so the exit status
    // stays 130.
    caught.compare_exchange_strong(none, signal);
    kill_registered_groups();
    // The byte is not read back here, so the pipe stays readable for later polls; it is
    // non-blocking, so a full pipe cannot stall the handler.
    char byte = 0;
    (void)!write(wake_write, &byte, 1);
    // The code the handler broke into may be just about to read errno.
    errno = saved_errno;
}

std::string signal_name(int signal) {
    const char *name = sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

void install_once() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) < 0) {
        throw std::runtime_error(std::string("cannot make the interruption pipe: ") + strerror(errno));
    }
    wake_read = fds[0];
    wake_write = fds[1];
    for (int signal : handled_signals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        // Kept for every later signal too, so that a second one during the shutdown only
        // kills the groups again; calls it interrupts go on where they were.
        action.sa_handler = on_signal;
        action.sa_flags = SA_RESTART;
        sigfillset(&action.sa_mask);
        if (sigaction(signal, &action, nullptr) < 0) {
            throw std::runtime_error("cannot catch " + signal_name(signal) + ": " + strerror(errno));
        }
    }
}

}  // namespace

Interrupted::Interrupted(int signal)
    : std::runtime_error("interrupted by " + signal_name(signal)), signal_(signal) {}

void install_interrupt_handlers() {
    static std::once_flag once;
    // If install_once throws, the flag stays unset and a later call tries again.
    std::call_once(once, install_once);
}

int interruption_signal() { return caught.load(); }

void throw_if_interrupted() {
    if (int signal = caught.load()) throw Interrupted(signal);
}

void stop_runs(int signal) { on_signal(signal); }

void exit_interrupted(int signal) {
    kill_registered_groups();
    if (is_subreaper()) end_strays();
    remove_registered_directories();
    // _exit skips destructors and stdio's own flush, so buffered output is written here.
    std::fflush(nullptr);
    _exit(128 + signal);
}

namespace interruption {

int wake_fd() { return wake_read; }

void register_group(pid_t group) {
    for (auto &slot : group_slots) {
        // Set afresh for each slot, since a failed exchange overwrites it with the id found there.
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) return;
    }
    throw std::runtime_error("more than " + std::to_string(group_slots.size()) + " programs run at once");
}

void unregister_group(pid_t group) {
    for (auto &slot : group_slots) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

bool is_registered(pid_t group) {
    for (auto &slot : group_slots) {
        if (slot.load() == group) return true;
    }
    return false;
}

}  // namespace interruption

}  // namespace qel
