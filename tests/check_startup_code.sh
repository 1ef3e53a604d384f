#!/usr/bin/env bash
# What every program does before its program function runs, read from its code: the
# two's complement check calls int_max and int_min at run time, each twice, in the
# order max, min, min, max (a comparison folded by the compiler drops a call); and the
# program carries no copy relocation and no weak reference that no library defines,
# each a symbol lookup at every start.
# usage: check_startup_code.sh MANIFEST PROGRAM_DIR
# OBJDUMP and READELF name the tools to use (a cross build's own); default: objdump, readelf.
set -u
manifest=$1 program_dir=$2
objdump=${OBJDUMP:-objdump} readelf=${READELF:-readelf}
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# The calls (and jumps) to int_max and int_min, in the order they lie in the code.
check_calls() {
    "$objdump" -d --no-show-raw-insn -C "$1" | sed -n 's/.*[^:]<\(.*::\)\{0,1\}int_\(max\|min\)()>$/\2/p' | tr '\n' ' '
}

while read -r program _; do
    [ -n "$program" ] || continue
    file=$program_dir/$program
    calls=$(check_calls "$file")
    [ "$calls" = "max min min max " ] || fail "$program calls [${calls% }], not [max min min max]"
    copies=$("$readelf" -rW "$file" | awk '$3 ~ /_COPY$/ {print $5}' | tr '\n' ' ')
    [ -z "$copies" ] || fail "$program has copy relocations of [${copies% }]"
    weak=$("$readelf" --dyn-syms -W "$file" | awk '$5 == "WEAK" && $7 == "UND" {print $8}' | tr '\n' ' ')
    [ -z "$weak" ] || fail "$program looks up weak symbols that nothing defines: [${weak% }]"
    echo "checked $program: calls [${calls% }]"
done < "$manifest"

[ "$failures" -eq 0 ] || { echo "$failures problems in the programs' start-up code"; exit 1; }
