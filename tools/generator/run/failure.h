// How qelgen-run ends a run that it cannot go on with: standard output flushed (what the
// program printed stays), one line "qelgen-run: ..." on standard error, then exit.
#pragma once

namespace qelgen_run {

// A runtime handed out an address that breaks what the program relies on.
inline constexpr int check_failed_status = 99;

[[noreturn, gnu::format(printf, 2, 3)]] void fail(int status, const char *format, ...);

}  // namespace qelgen_run
