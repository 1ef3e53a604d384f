#!/usr/bin/env bash
# Checks the Debian packages CPack made: three of them, the runtime's needed by the
# other two at the same version, no error from lintian; then unpacks them into a scratch
# root and runs the suite, the tracer, the probe and the projects that use the packages
# from there.
# usage: check_debian.sh PACKAGE_DIR SOURCE_DIR
set -euo pipefail
packages=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=consumers.sh
source "$source/tests/install/consumers.sh"

debs=()
for name in libqelrt1 libqelrt-dev qelsuite; do
    deb=$(find "$packages" -maxdepth 1 -name "${name}_*.deb")
    [ -n "$deb" ] && [ "$(echo "$deb" | wc -l)" -eq 1 ] || fail "not one package $name in $packages"
    debs+=("$deb")
done
version=$(dpkg-deb -f "${debs[0]}" Version)
for deb in "${debs[1]}" "${debs[2]}"; do
    dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qx " *libqelrt1 (= $version)" ||
        fail "$(basename "$deb") does not depend on libqelrt1 (= $version)"
done
dpkg-deb -f "${debs[0]}" Depends | grep -q 'libc6' || fail "libqelrt1 does not depend on the C library"
dpkg-deb -f "${debs[0]}" Depends | grep -q 'libstdc' && fail "libqelrt1 depends on the C++ library"
echo "ok: libqelrt-dev and qelsuite depend on libqelrt1 $version, which needs only the C library"

command -v lintian >/dev/null || fail "lintian is not installed (Debian: lintian)"
lintian --fail-on error --display-info "${debs[@]}" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian reports errors"; }
echo "ok: lintian reports no error ($(grep -c '^W: ' "$work/lintian.txt" || true) warnings)"
sed -n 's/^W: //p' "$work/lintian.txt"
# The tools are built hardened (the programs are not: their start-up is what they cost).
for tool in qelsuite qelprobe qeltrace qelgen; do
    if grep -qE "hardening-no-(bindnow|fortify-functions|relro) \[usr/bin/$tool\]" "$work/lintian.txt"; then
        fail "lintian finds $tool built without the distribution's hardening"
    fi
done
echo "ok: lintian finds the tools built with bind-now, fortified functions and read-only relocations"
grep -E 'package-name-doesnt-match-sonames|shared-library-lacks-version|unnecessary-activation-of-ldconfig' \
    "$work/lintian.txt" && fail "lintian takes the tracer's private library for a public one"

root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
prefix=$root/usr
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
[ -f "$prefix/lib/$multiarch/qelsuite/libqeltrace.so" ] && [ ! -e "$prefix/lib/$multiarch/libqeltrace.so" ] ||
    fail "the tracer's preload library is not in its private folder lib/$multiarch/qelsuite/"
for doc in libqelrt1 libqelrt-dev qelsuite; do
    [ -f "$prefix/share/doc/$doc/copyright" ] && [ -f "$prefix/share/doc/$doc/changelog.gz" ] ||
        fail "$doc has no copyright or changelog"
done

[ -f "$prefix/share/doc/qelsuite/README.md.gz" ] || fail "qelsuite has no README in share/doc/qelsuite"
# The copyright file's last licence is the text of LICENSE, indented as the format wants it.
awk '/^License: / { text = "" } /^ / { text = text $0 "\n" } END { printf "%s", text }' \
    "$prefix/share/doc/qelsuite/copyright" | sed 's/^ //; s/^\.$//' >"$work/licence"
sed -n '/^Permission/,$p' "$source/LICENSE" | cmp -s - "$work/licence" || fail "the copyright file's licence is not that of LICENSE"
for tool in qelsuite qelprobe qeltrace qelgen; do
    [ -f "$prefix/share/man/man1/$tool.1.gz" ] && [ -f "$prefix/share/bash-completion/completions/$tool" ] ||
        fail "qelsuite lacks the manual page or the completion of $tool"
done
echo "ok: the README, the licence, the manual pages and the completions are in the packages"

status=0
"$prefix/bin/qelsuite" >"$work/own.txt" || status=$?
count=$("$prefix/bin/qelsuite" --list | wc -l)
[ "$status" -eq 0 ] && [ "$(tail -n 1 "$work/own.txt")" = "$count passed, 0 failed" ] ||
    { cat "$work/own.txt"; fail "the unpacked suite did not pass against the unpacked runtime"; }
grep -qx "runtime: libqelrt, libtty and libtext ours" "$work/own.txt" || fail "the unpacked suite's runtime line"
expect_output "the unpacked tracer" "qel_runtime_init()" sh -c "'$prefix/bin/qeltrace' minusone 2>&1 >/dev/null | head -n 1"
"$prefix/bin/qelprobe" 'qel_array_sub.*' >"$work/probe.txt" || { cat "$work/probe.txt"; fail "the unpacked probe"; }
echo "ok: the unpacked suite, tracer and probe run against the unpacked runtime"

check_c_consumers "$prefix" "$prefix/lib/$multiarch/pkgconfig" "$source" "$work"
check_suite_consumer "$prefix" "$source" "$work"
