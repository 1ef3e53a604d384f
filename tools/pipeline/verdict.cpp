/*
 * Maps a verdict to its printed label and to whether it fails the run, each through a switch.
 */
#include "verdict.h"

namespace qel {

const char *verdict_name(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass: return "PASS";
        case Verdict::fail: return "FAIL";
        case Verdict::xfail: return "XFAIL";
        case Verdict::xpass: return "XPASS";
        case Verdict::clean: return "clean";
        case Verdict::wrong: return "wrong";
        case Verdict::accepted: return "accepted";
        case Verdict::crashed: return "crashed";
        case Verdict::hung: return "hung";
        case Verdict::lost_output: return "lost output";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

bool verdict_fails(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass:
        case Verdict::xfail:
        case Verdict::clean: return false;
        // A verdict not listed above counts as failing, XPASS and accepted included.
        default: return true;
    }
}

}  // namespace qel
