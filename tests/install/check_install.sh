#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, and checks what users do
# with it: build a C program against the runtime through the CMake package and through
# pkg-config, run the installed suite against the installed runtime and against a
# broken one, and read the JUnit report.
# usage: check_install.sh BUILD_DIR BROKEN_RUNTIME_DIR SOURCE_DIR
set -euo pipefail
build=$1 broken=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }
expect_output() { # expect_output WHAT EXPECTED COMMAND...
    local what=$1 expected=$2 actual
    shift 2
    actual=$("$@") || fail "$what exited with $?"
    [ "$actual" = "$expected" ] || fail "$what printed '$actual', not '$expected'"
    echo "ok: $what"
}

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved
echo "ok: installed and moved"

cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
expect_output "the consumer built with find_package" "c consumer: 53" "$work/consumer/consumer"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
libdir=$(pkg-config --variable=libdir qelrt)
# shellcheck disable=SC2046 # the flags are words
cc -std=c11 -Wall -Wextra -Werror "$source/tests/install/consumer.c" -o "$work/consumer-pc" \
    $(pkg-config --cflags --libs qeltty qeltext) -Wl,-rpath,"$libdir"
readelf -d "$work/consumer-pc" | grep -q 'libqelrt.so.1' || fail "pkg-config did not link libqelrt"
expect_output "the consumer built with pkg-config" "c consumer: 53" "$work/consumer-pc"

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
