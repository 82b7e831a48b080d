#!/usr/bin/env bash
# needed_libraries_test.sh PROGRAM SONAME...: checks that PROGRAM's dynamic section names none of
# the given libraries as needed, since the program loads them at run time only when it uses them.
set -euo pipefail
program="$1"
shift
needed=$(readelf --dynamic --wide "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -qx 'libc\.so\.6' <<<"$needed" || { echo "FAIL: no needed libraries read from $program" >&2; exit 1; }
for soname in "$@"; do
    if grep -qxF "$soname" <<<"$needed"; then
        echo "FAIL: $program links $soname, which it should load only when used" >&2
        exit 1
    fi
done
echo "$program needs none of: $*"
