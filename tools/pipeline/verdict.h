// What a case came to, one type for every tool that runs cases: each code carries its
// label and whether it fails the run.  A suite program's case comes to PASS, FAIL, XFAIL
// or XPASS; a probe call to its class, clean or one of the findings.
#pragma once

namespace qel {

enum class Verdict { pass, fail, xfail, xpass, clean, wrong, accepted, crashed, hung, lost_output };

// "PASS", "FAIL", "XFAIL", "XPASS"; "clean", ..., "lost output".
const char *verdict_name(Verdict verdict);

// FAIL and XPASS, and every probe class but clean.
bool verdict_fails(Verdict verdict);

// Why an XPASS fails the run, in the words of every writer.
inline constexpr const char *xpass_meaning = "passed, though listed as expected to fail";

}  // namespace qel
