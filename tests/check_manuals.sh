#!/usr/bin/env bash
# Checks the tools' manual pages and bash completions, which the build makes from the
# tables their --help prints: each page renders without a warning and holds every option
# --help names, each completion offers exactly those options, and completes values and
# operands as the table says (directories, files, the suite's programs and cases, the
# probe's operations and cases, the traced program's arguments).
# usage: check_manuals.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
for command in groff man; do
    command -v "$command" >/dev/null || { echo "FAIL: $command is not installed (Debian: groff-base, man-db)"; exit 1; }
done

# The options --help lists: the names before the text of each option's line.
help_options() {
    "$build/bin/$1" --help | sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/  .*//' |
        grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | tr -d ' ,' | sort -u
}

# complete TOOL WORD...: what the completion offers for the last word, one a line,
# from inside a directory that holds the directory "folder" and the file "file", with
# the command qelwrapper on PATH.
complete_words() {
    local tool=$1
    shift
    (cd "$work/cwd" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
        "_${COMP_WORDS[0]##*/}" 2>/dev/null; printf "%s\n" "${COMPREPLY[@]}"' \
        complete "$build/share/bash-completion/completions/$tool" "$build/bin/$tool" "$@") | sed '/^$/d' | sort -u
}

mkdir -p "$work/cwd/folder" "$work/bin" && touch "$work/cwd/file"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/qelwrapper" && chmod +x "$work/bin/qelwrapper"
export PATH=$work/bin:$PATH
for tool in qelsuite qelprobe qeltrace qelgen; do
    page=$build/share/man/man1/$tool.1
    options=$(help_options "$tool")
    [ "$(echo "$options" | wc -l)" -ge 4 ] || fail "$tool --help lists no options"
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff cannot read $page"
    [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
    rendered=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null)
    for option in $options; do
        grep -qE -- "^ +(-[A-Za-z], )*$option([ ,]|$)" <<<"$rendered" ||
            fail "the manual page of $tool does not describe $option"
    done
    offered=$(complete_words "$tool" -)
    [ "$offered" = "$options" ] ||
        fail "the completion of $tool offers other options than --help: $(diff <(echo "$offered") <(echo "$options") | tr '\n' ' ')"
done

suite_names() { "$build/bin/qelsuite" --list | awk -v p="$1" 'index($1, p) == 1 { print $1 }' | sort; }
probe_names() { "$build/bin/qelprobe" --list | awk -v p="$1" 'index($1, p) == 1 { print $1 }' | sort; }
# tool, the words (the last is completed), what it must offer
while IFS='|' read -r tool words expected; do
    read -ra split <<<"$words"
    [[ $words == *' ' ]] && split+=("")
    offered=$(complete_words "$tool" "${split[@]}" | tr '\n' ' ' | sed 's/ $//')
    expected=$(eval "echo $expected")
    [ "$offered" = "$expected" ] || fail "$tool ${words}<TAB> offers '$offered', not '$expected'"
done <<'CASES'
qelsuite|minus|minusone minustwo
qelsuite|greeter.|$(suite_names greeter. | tr '\n' ' ')
qelsuite|greet|greeter $(suite_names greeter. | tr '\n' ' ')
qelsuite|--runtime |folder
qelsuite|--junit = |file folder
qelsuite|--expect-fail f|file folder
qelsuite|-j |
qelsuite|--wrap qelwrap|qelwrapper
qelprobe|qel_array_s|qel_array_sub $(probe_names qel_array_sub. | tr '\n' ' ')
qelprobe|--baseline |file folder
qelprobe|--timeout |
qeltrace|greeter.one|greeter.one-line
qeltrace|-o |file folder
qeltrace|fo|folder
qeltrace|minusone |file folder
qeltrace|minusone --runtime |file folder
qeltrace|--runtime = folder minus|minusone minustwo
qeltrace|--runtime = folder minusone |file folder
CASES
[ "$failed" -eq 0 ] && echo "ok: the manual pages and completions hold every option of --help, and complete as the tables say"
exit $failed
