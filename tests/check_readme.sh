#!/usr/bin/env bash
# Runs every command of the README's blocks that works in a build tree as it stands (a
# line that starts a program from build/ and names no placeholder such as DIR, PREFIX or
# FILE), each in an empty directory with build/ meaning BUILD_DIR: it must exit with 0
# and leave no file behind but the one it names with -o.
# usage: check_readme.sh README BUILD_DIR
set -euo pipefail
readme=$1 build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

commands=$(sed -n 's/^    \(.*build\/.*\)$/\1/p' "$readme" | grep -v '^cmake ' | grep -v '^build-' |
    grep -Ev '\b(DIR|PREFIX|FILE)\b' | grep -Ev '^(runtime|qelsuite|reproduce): ')
[ -n "$commands" ] || { echo "FAIL: no command found in $readme"; exit 1; }
failed=0 n=0
while IFS= read -r command; do
    cwd=$work/$((++n))
    mkdir "$cwd"
    runnable=$(printf '%s\n' "$command" | sed -E "s#(^|[ =])build/#\\1$build/#g")
    status=0
    (cd "$cwd" && bash -c "$runnable") >"$cwd.out" 2>&1 || status=$?
    named=$(printf '%s\n' "$command" | sed -n 's/.* -o \([^ ]*\).*/\1/p')
    left=$(cd "$cwd" && find . -mindepth 1 ! -name "${named:-.}" | sed 's#^\./##')
    if [ "$status" -ne 0 ]; then
        echo "FAIL: exit status $status: $command"; cat "$cwd.out"; failed=1
    elif [ -n "$left" ]; then
        echo "FAIL: left $left behind: $command"; failed=1
    else
        echo "ok: $command"
    fi
done <<<"$commands"
exit $failed
