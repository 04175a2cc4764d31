#!/bin/sh
# Runs the project save tests that need a full and a read-only file system,
# each a 64 KiB tmpfs in a private mount namespace. Where no namespace can be
# made (no privilege), the test is skipped (exit 77). A second argument names
# the tests to run (a gtest filter).
bin=$1
filter=${2:-project_test.save_onto_mounts}
dir=$(mktemp -d) || exit 1
if ! unshare -m true 2>/dev/null; then
  rmdir "$dir"
  echo "skipped: no private mount namespace"
  exit 77
fi
unshare -m sh -c '
  set -e
  mount -t tmpfs -o size=64k tmpfs "$1"
  mkdir "$1/full" "$1/ro"
  mount -t tmpfs -o size=64k tmpfs "$1/full"
  mount -t tmpfs -o size=64k tmpfs "$1/ro"
  printf "old project" > "$1/ro/old.dova"
  mount -o remount,ro "$1/ro"
  DOVA_FULL_DIR="$1/full" DOVA_READONLY_DIR="$1/ro" "$2" --gtest_filter="$3"
' sh "$dir" "$bin" "$filter"
rc=$?
rmdir "$dir"
exit $rc
