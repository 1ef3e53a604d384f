# What the install test and the Debian package test share: the checks of an installed
# tree by projects that use it.  Sourced; each function takes the tree's prefix.

fail() { echo "FAIL: $*"; exit 1; }
expect_output() { # expect_output WHAT EXPECTED COMMAND...
    local what=$1 expected=$2 actual
    shift 2
    actual=$("$@") || fail "$what exited with $?"
    [ "$actual" = "$expected" ] || fail "$what printed '$actual', not '$expected'"
    echo "ok: $what"
}

# check_c_consumers PREFIX PKGCONFIG_DIR SOURCE WORK: a C program built against the
# runtime with the CMake package and with pkg-config.
check_c_consumers() {
    local prefix=$1 pkgconfig=$2 source=$3 work=$4 libdir
    cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work/consumer" >/dev/null
    expect_output "the consumer built with find_package" "c consumer: 53" "$work/consumer/consumer"

    libdir=$(PKG_CONFIG_PATH=$pkgconfig pkg-config --variable=libdir qelrt)
    # shellcheck disable=SC2046 # the flags are words
    cc -std=c11 -Wall -Wextra -Werror "$source/tests/install/consumer.c" -o "$work/consumer-pc" \
        $(PKG_CONFIG_PATH=$pkgconfig pkg-config --cflags --libs qeltty qeltext) -Wl,-rpath,"$libdir"
    readelf -d "$work/consumer-pc" | grep -q 'libqelrt.so.1' || fail "pkg-config did not link libqelrt"
    expect_output "the consumer built with pkg-config" "c consumer: 53" "$work/consumer-pc"
}

# check_suite_consumer PREFIX SOURCE WORK: a runtime author's project, with a runtime of
# its own, runs the installed suite through its own ctest.
check_suite_consumer() {
    local prefix=$1 source=$2 work=$3 suite=$1/bin/qelsuite cases with_text failing status known
    local project=$work/suite-consumer
    cmake -S "$source/tests/install/suite_consumer" -B "$project" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DRUNTIME_SOURCES="$source/tests/fixtures/independent" >/dev/null
    cmake --build "$project" >/dev/null
    cases=$("$suite" --list | awk '{ print $1 }')
    registered() { # registered CTEST_OPTION...: the names of the tests chosen, without their prefix
        ctest --test-dir "$project" -N "$@" | sed -n 's/^ *Test *#[0-9]*: [a-z]*\.//p'
    }
    [ "$(registered -R '^required\.')" = "$cases" ] || fail "the consumer's tests are not one per case of qelsuite --list"
    with_text=$("$suite" --list | awk '/libtext/ { print $1 }')
    [ "$(registered -R '^required\.' -L '^libtext$')" = "$with_text" ] ||
        fail "the label libtext is not on the cases that link it"
    failing=$(comm -23 <(echo "$cases" | sort) <("$suite" --list --returning | awk '{ print $1 }' | sort))
    [ "$(registered -R '^required\.' -L '^failing$' | sort)" = "$failing" ] ||
        fail "the label failing is not on the failing cases"
    ctest --test-dir "$project" -N -V -R '^required\.minusone$' | grep 'qelsuite "--runtime" ".*" "--strict" "minusone"$' >/dev/null ||
        fail "the strict tests do not run qelsuite --runtime DIR --strict CASE"
    echo "ok: the consumer registered one test per case, labelled by library and by ending"
    [ "$(ctest --test-dir "$project" -N -L '^qelgen$' | sed -n 's/^ *Test *#[0-9]*: //p')" = \
        "$(printf 'generated.1-150\ngenerated.151-300')" ] || fail "the generated programs' tests are not one per 150 seeds"
    ctest --test-dir "$project" -N -V -R '^generated\.1-150$' |
        grep 'qelgen "--runtime" ".*" "--strict" "--seeds" "1-150"$' >/dev/null ||
        fail "the generated programs' tests do not run qelgen --runtime DIR --strict --seeds A-B"
    echo "ok: the consumer registered the generated programs, a test per 150 seeds"

    ctest --test-dir "$project" -LE unlisted -j 4 >"$work/consumer-ctest.txt" ||
        { cat "$work/consumer-ctest.txt"; fail "the consumer's ctest against its own runtime failed"; }
    echo "ok: the consumer's ctest passes against its own runtime, strictly and with its known differences"

    status=0
    ctest --test-dir "$project" -L unlisted -j 4 >"$work/unlisted.txt" || status=$?
    [ "$status" -ne 0 ] || fail "the reference level without the list of known differences passed"
    known=$(grep -v '^#' "$source/tests/install/suite_consumer/known-differences.txt" | sort)
    [ "$(sed -n 's/^.*[0-9] - unlisted\.\([^ ]*\) (Failed).*$/\1/p' "$work/unlisted.txt" | sort)" = "$known" ] ||
        { cat "$work/unlisted.txt"; fail "not exactly the known differences failed"; }
    echo "ok: without the list, exactly the known differences fail the consumer's ctest"
}
