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
# its own, runs the installed suite and probe through its own ctest, on a tree that was
# only configured: the tests build the runtime first.
check_suite_consumer() {
    local prefix=$1 source=$2 work=$3 suite=$1/bin/qelsuite probe=$1/bin/qelprobe
    local cases with_text failing status known findings project=$work/suite-consumer
    cmake -S "$source/tests/install/suite_consumer" -B "$project" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DRUNTIME_SOURCES="$source/tests/fixtures/independent" >/dev/null
    cases=$("$suite" --list | awk '{ print $1 }')
    registered() { # registered CTEST_OPTION...: the names of the cases' tests chosen, without their prefix
        # and without the builds they require
        ctest --test-dir "$project" -N -FA . "$@" | sed -n 's/^ *Test *#[0-9]*: [a-z]*\.//p' | grep -vx build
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
    [ "$(registered -R '^probe\.')" = "$("$probe" --list | awk '{ print $1 }')" ] ||
        fail "the consumer's probe tests are not one per case of qelprobe --list"
    [ "$(registered -R '^probe\.' -L '^qel_deref$')" = "$("$probe" --list | awk '/^qel_deref\./ { print $1 }')" ] ||
        fail "the label qel_deref is not on the probe's cases of qel_deref"
    echo "ok: the consumer registered one test per case of the suite and of the probe, labelled"
    [ "$(registered -L '^qelgen$')" = "$(printf '1-150\n151-300')" ] ||
        fail "the generated programs' tests are not one per 150 seeds"
    ctest --test-dir "$project" -N -V -R '^generated\.1-150$' |
        grep 'qelgen "--runtime" ".*" "--strict" "--seeds" "1-150"$' >/dev/null ||
        fail "the generated programs' tests do not run qelgen --runtime DIR --strict --seeds A-B"
    echo "ok: the consumer registered the generated programs, a test per 150 seeds"

    [ ! -e "$project/runtime/libqelrt.so.1" ] || fail "the consumer's runtime was built when it was configured"
    ctest --test-dir "$project" -R '^required\.minusone$' >"$work/one-case.txt" ||
        { cat "$work/one-case.txt"; fail "ctest of one case did not build the runtime first"; }
    [ -e "$project/runtime/libqelrt.so.1" ] && [ ! -e "$project/copied" ] ||
        fail "ctest of one case did not build its runtime, or built the probe's too"
    echo "ok: ctest of one case on a tree only configured builds the runtime it judges, and only that"

    status=0
    "$probe" --runtime "$project/runtime" --write-baseline "$work/probe.baseline" >/dev/null || status=$?
    [ "$status" -le 1 ] || fail "qelprobe --write-baseline exited with $status"
    check_probe_baseline_tests "$project" "$work"
    cmake "$project" -DPROBE_BASELINE="$work/probe.baseline" >/dev/null

    ctest --test-dir "$project" -LE unlisted -j 4 >"$work/consumer-ctest.txt" ||
        { cat "$work/consumer-ctest.txt"; fail "the consumer's ctest against its own runtime failed"; }
    [ -e "$project/copied/libqelrt.so.1" ] || fail "the probe's runtime, a custom command's output, was not made first"
    known=$(grep -v '^#' "$source/tests/install/suite_consumer/known-differences.txt" | sed 's/^/reference./')
    findings=$(awk '!/^#/ && $2 != "clean" { print "probe." $1 }' "$work/probe.baseline")
    expected_failures=$(printf '%s\n%s\n' "$known" "$findings" | sort)
    [ "$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$work/consumer-ctest.txt" | sort)" = "$expected_failures" ] ||
        { cat "$work/consumer-ctest.txt"; fail "ctest did not show exactly the expected failures as skipped"; }
    [ "$(ctest --test-dir "$project" -N -FA . -L '^xfail$' | sed -n 's/^ *Test *#[0-9]*: //p' | sort)" = "$expected_failures" ] ||
        fail "the label xfail is not on exactly the expected failures"
    echo "ok: the consumer's ctest passes against its own runtime (copied by a custom command for the probe), the expected failures shown as skipped and labelled xfail"

    status=0
    ctest --test-dir "$project" -L unlisted -j 4 >"$work/unlisted.txt" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "the reference level without the list of known differences passed"
    known=$(grep -v '^#' "$source/tests/install/suite_consumer/known-differences.txt" | sort)
    [ "$(sed -n 's/^.*[0-9] - unlisted\.\([^ ]*\) (Failed).*$/\1/p' "$work/unlisted.txt" | sort)" = "$known" ] ||
        { cat "$work/unlisted.txt"; fail "not exactly the known differences failed"; }
    echo "ok: without the list, exactly the known differences fail the consumer's ctest"
}

# check_probe_baseline_tests PROJECT WORK: against a baseline that is wrong about three
# cases (a clean case held as accepted, an accepted one as clean, another accepted one as
# crashed), exactly those three probe tests fail: neither an improvement nor a change
# passes for an expected failure.
check_probe_baseline_tests() {
    local project=$1 work=$2 wrong status
    awk '!/^#/ && NF {
             if ($2 == "clean" && !improved) { $2 = "accepted"; improved = 1; print $1 > "/dev/stderr" }
             else if ($2 == "accepted" && !regressed) { $2 = "clean"; regressed = 1; print $1 > "/dev/stderr" }
             else if ($2 == "accepted" && !changed) { $2 = "crashed"; changed = 1; print $1 > "/dev/stderr" }
         } { print }' "$work/probe.baseline" >"$work/wrong.baseline" 2>"$work/wrong.cases"
    [ "$(wc -l <"$work/wrong.cases")" -eq 3 ] || fail "the baseline has no three cases to get wrong"
    cmake "$project" -DPROBE_BASELINE="$work/wrong.baseline" >/dev/null
    status=0
    ctest --test-dir "$project" -R '^probe\.' -j 4 >"$work/wrong-ctest.txt" 2>&1 || status=$?
    wrong=$(sed -n 's/^[[:space:]]*[0-9]* - probe\.\([^ ]*\) (Failed)$/\1/p' "$work/wrong-ctest.txt" | sort)
    [ "$status" -ne 0 ] && [ "$wrong" = "$(sort "$work/wrong.cases")" ] ||
        { cat "$work/wrong-ctest.txt"; fail "not exactly the cases the baseline is wrong about failed"; }
    echo "ok: against a wrong baseline exactly its improvement, regression and change fail the probe's tests"
}
