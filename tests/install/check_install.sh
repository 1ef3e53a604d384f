#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, and checks what users do
# with it: build a C program against the runtime through the CMake package and through
# pkg-config, run the installed suite against the installed runtime and against a
# broken one, read the JUnit report, and run a runtime author's project's own ctest
# over the installed suite package.
# usage: check_install.sh BUILD_DIR BROKEN_RUNTIME_DIR SOURCE_DIR
set -euo pipefail
build=$1 broken=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=consumers.sh
source "$source/tests/install/consumers.sh"

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved
[ ! -e "$prefix/share/doc" ] || fail "a plain install holds the Debian packages' documents"
echo "ok: installed and moved"
for tool in qelsuite qelprobe qeltrace qelgen; do
    LC_ALL=C MANWIDTH=100 man -l "$prefix/share/man/man1/$tool.1.gz" 2>/dev/null | grep -q "^NAME" ||
        fail "no manual page of $tool in share/man/man1"
    grep -q "^complete -F _$tool $tool\$" "$prefix/share/bash-completion/completions/$tool" ||
        fail "no bash completion of $tool in share/bash-completion/completions"
done
echo "ok: the manual pages and bash completions of the tools are installed"
[ -f "$prefix/lib/qelsuite/libqeltrace.so" ] && [ ! -e "$prefix/lib/libqeltrace.so" ] ||
    fail "the tracer's preload library is not in its private folder lib/qelsuite/"
echo "ok: the tracer's preload library lies in lib/qelsuite/"

check_c_consumers "$prefix" "$prefix/lib/pkgconfig" "$source" "$work"

suite=$prefix/bin/qelsuite
status=0
"$suite" >"$work/own.txt" || status=$?
[ "$status" -eq 0 ] || { cat "$work/own.txt"; fail "the installed suite against its own runtime exited with $status"; }
[ "$(tail -n 1 "$work/own.txt")" = "25 passed, 0 failed" ] || fail "the installed suite did not pass all 25 cases"
echo "ok: the installed suite passes against its own runtime"

status=0
"$suite" --runtime "$broken" --junit "$work/junit.xml" >"$work/broken.txt" || status=$?
[ "$status" -eq 1 ] || fail "the suite against the broken runtime exited with $status, not 1"
printers="intops recordprint storeload"
for program in $printers; do
    grep -q "^FAIL $program " "$work/broken.txt" || fail "$program did not fail against the broken runtime"
done
[ "$(grep -c '^PASS ' "$work/broken.txt")" -eq 22 ] || fail "not 22 cases passed against the broken runtime"
grep -qF '> 1 "2312 0\n"' "$work/broken.txt" || fail "the difference of storeload is not shown"
[ "$(tail -n 1 "$work/broken.txt")" = "22 passed, 3 failed" ] || fail "the counts against the broken runtime are wrong"
echo "ok: against the broken runtime exactly $printers fail, with the difference shown"

xmllint --noout --schema "$source/tests/install/junit.xsd" "$work/junit.xml" 2>/dev/null ||
    fail "the JUnit report does not match its schema"
[ "$(grep -c '<testcase ' "$work/junit.xml")" -eq 25 ] || fail "the JUnit report has not 25 test cases"
[ "$(grep -c '<failure ' "$work/junit.xml")" -eq 3 ] || fail "the JUnit report has not 3 failures"
grep -q '<testcase classname="qelsuite" name="storeload" time="[0-9.]*">' "$work/junit.xml" ||
    fail "the JUnit report has no failing test case for storeload"
echo "ok: the JUnit report is valid, with 25 test cases and 3 failures"

check_suite_consumer "$prefix" "$source" "$work"
