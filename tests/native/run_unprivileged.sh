#!/bin/sh
# run_unprivileged.sh <test program> <gtest filter>
# Runs the tests the filter names as the user nobody: root passes through permission bits, so
# only another user meets the permission-denied paths. For a user other than root those tests
# run in their program's own entries already, and this one is skipped (77).
set -eu
program=$1
filter=$2
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: these tests run in their program's own entries"
  exit 77
fi
# A copy in a folder of its own: the build folder may lie where nobody may not look (/root).
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/tests"
chmod 755 "$dir" "$dir/tests"
status=0
out=$(cd / && setpriv --reuid=65534 --regid=65534 --clear-groups "$dir/tests" --gtest_filter="$filter" 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || exit "$status"
# Each test the filter names ran and passed: at least one, none skipped.
if printf '%s\n' "$out" | grep -q '^\[  SKIPPED \]'; then
  echo "a test skipped as nobody"
  exit 1
fi
printf '%s\n' "$out" | grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' || {
  echo "no test ran"
  exit 1
}
