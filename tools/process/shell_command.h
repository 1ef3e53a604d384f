// A process's start written as one shell command that a person can paste: the
// environment it changes, the program, its arguments and its standard input, every word
// quoted so that the shell passes it on byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "process.h"

namespace qel {

// The word as the shell reads it back: bare when it holds only characters the shell
// leaves alone, else in single quotes; a word with control characters (a line feed, an
// escape) in $'...' with octal escapes, so that the command stays one line and writes
// nothing that a terminal would act on.
std::string shell_word(std::string_view word);

// "(unset A; B=value 'program' 'argument' <'input')": run in a subshell, so that the
// caller's shell keeps its own environment.  The working directory is the caller's.
// `first`, when given, is a command of the caller's run in the subshell before it.
std::string shell_command(const ProcessSpec &launch, std::string_view first = {});

}  // namespace qel
