#!/usr/bin/env bash
# Every program names (DT_NEEDED) exactly the runtime libraries of its line in the
# manifest, carries a DT_RUNPATH without empty entries and no DT_RPATH; no file built as
# shipped code (the programs, the runtime libraries, and the like built for the tests)
# needs the C++ run-time library or libgcc_s.
# usage: check_linkage.sh MANIFEST PROGRAM_DIR SHIPPED_LIST (one file a line)
# READELF names the readelf to use (a cross build's own); default: readelf.
set -u
manifest=$1 program_dir=$2 shipped_list=$3
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

readelf=${READELF:-readelf}

needed() { "$readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' '; }

no_cxx_runtime() {
    local needs
    needs=$(needed "$1")
    case "$needs" in *libstdc++*|*libgcc_s*) fail "$1 needs a C++ run-time library: $needs" ;; esac
}

while read -r program libraries; do
    [ -n "$program" ] || continue
    file=$program_dir/$program
    expected=$(printf '%s\n' $libraries libc.so.6 | sort | tr '\n' ' ')
    actual=$(needed "$file")
    [ "$actual" = "$expected" ] || fail "$program needs [$actual], its line in the table says [$expected]"
    runpath=$("$readelf" -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [ -n "$runpath" ] || fail "$program has no DT_RUNPATH"
    case ":$runpath:" in *::*) fail "$program has an empty DT_RUNPATH entry: [$runpath]" ;; esac
    ! "$readelf" -d "$file" | grep -q '(RPATH)' || fail "$program has a DT_RPATH"
    no_cxx_runtime "$file"
    echo "checked $program: $actual"
done < "$manifest"

shipped=0
while read -r file; do
    [ -n "$file" ] || continue
    no_cxx_runtime "$file"
    echo "checked $(basename "$file"): $(needed "$file")"
    shipped=$((shipped + 1))
done < "$shipped_list"
[ "$shipped" -gt 0 ] || fail "$shipped_list names no shipped file"

[ "$failures" -eq 0 ] || { echo "$failures linkage problems"; exit 1; }
