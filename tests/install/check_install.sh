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
[ "$(tail -n 1 "$work/own.txt")" = "17 passed, 0 failed" ] || fail "the installed suite did not pass all 17"
echo "ok: the installed suite passes against its own runtime"

status=0
"$suite" --runtime "$broken" --junit "$work/junit.xml" >"$work/broken.txt" || status=$?
[ "$status" -eq 1 ] || fail "the suite against the broken runtime exited with $status, not 1"
printers="intops recordprint storeload"
for program in $printers; do
    grep -q "^FAIL $program " "$work/broken.txt" || fail "$program did not fail against the broken runtime"
done
[ "$(grep -c '^PASS ' "$work/broken.txt")" -eq 14 ] || fail "not 14 programs passed against the broken runtime"
grep -qF '> 1 "23 12 0\n"' "$work/broken.txt" || fail "the difference of storeload is not shown"
[ "$(tail -n 1 "$work/broken.txt")" = "14 passed, 3 failed" ] || fail "the counts against the broken runtime are wrong"
echo "ok: against the broken runtime exactly $printers fail, with the difference shown"

xmllint --noout --schema "$source/tests/install/junit.xsd" "$work/junit.xml" 2>/dev/null ||
    fail "the JUnit report does not match its schema"
[ "$(grep -c '<testcase ' "$work/junit.xml")" -eq 17 ] || fail "the JUnit report has not 17 test cases"
[ "$(grep -c '<failure ' "$work/junit.xml")" -eq 3 ] || fail "the JUnit report has not 3 failures"
grep -q '<testcase classname="qelsuite" name="storeload" time="[0-9.]*">' "$work/junit.xml" ||
    fail "the JUnit report has no failing test case for storeload"
echo "ok: the JUnit report is valid, with 17 test cases and 3 failures"

# A runtime author's project: its own runtime, the installed suite's package, its own ctest.
cmake -S "$source/tests/install/suite_consumer" -B "$work/suite-consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DRUNTIME_SOURCES="$source/tests/fixtures/independent" >/dev/null
cmake --build "$work/suite-consumer" >/dev/null
cases=$("$suite" --list | awk '{ print $1 }')
registered() { # registered CTEST_OPTION...: the names of the tests chosen, without their prefix
    ctest --test-dir "$work/suite-consumer" -N "$@" | sed -n 's/^ *Test *#[0-9]*: [a-z]*\.//p'
}
[ "$(registered -R '^required\.')" = "$cases" ] || fail "the consumer's tests are not one per case of qelsuite --list"
with_text=$("$suite" --list | awk '/libtext/ { print $1 }')
[ "$(registered -R '^required\.' -L '^libtext$')" = "$with_text" ] || fail "the label libtext is not on the cases that link it"
failing=$(comm -23 <(echo "$cases" | sort) <("$suite" --list --returning | awk '{ print $1 }' | sort))
[ "$(registered -R '^required\.' -L '^failing$' | sort)" = "$failing" ] || fail "the label failing is not on the failing cases"
echo "ok: the consumer registered one test per case, labelled by library and by ending"

ctest --test-dir "$work/suite-consumer" -LE unlisted -j 4 >"$work/consumer-ctest.txt" ||
    { cat "$work/consumer-ctest.txt"; fail "the consumer's ctest against its own runtime failed"; }
echo "ok: the consumer's ctest passes against its own runtime, strictly and with its known differences"

status=0
ctest --test-dir "$work/suite-consumer" -L unlisted -j 4 >"$work/unlisted.txt" || status=$?
[ "$status" -ne 0 ] || fail "the reference level without the list of known differences passed"
[ "$(sed -n 's/^.*[0-9] - unlisted\.\([^ ]*\) (Failed).*$/\1/p' "$work/unlisted.txt" | sort | tr '\n' ' ')" = \
    "abort arrays sumassert " ] || { cat "$work/unlisted.txt"; fail "not exactly the known differences failed"; }
echo "ok: without the list, exactly the known differences fail the consumer's ctest"
