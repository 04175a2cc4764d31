#!/usr/bin/env bash
# The user's first minute, checked: clones this checkout's commit into a
# temporary folder, runs ./run.sh FILES there under xvfb-run with the view
# report hooks, and compares the board the program showed with gerbv's
# picture of the same files (tests/e2e/board_compare). Uncommitted changes
# are not in the clone. Not part of CI: it builds a whole second copy.
# While the built boardcore.so lacks entries the program binds, the clone's
# program folder gets the tests' forwarding shim in front of it, as the
# end-to-end tests do (tests/e2e/program_copy.sh).
# Usage: scripts/smoke.sh FILES...   (pictures go to $DOVA_SMOKE_OUT,
# default ./smoke-out)
set -euo pipefail
if [ $# -eq 0 ]; then echo "usage: scripts/smoke.sh FILES..." >&2; exit 2; fi
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${DOVA_SMOKE_OUT:-smoke-out}")"
files=()
for f in "$@"; do files+=("$(realpath "$f")"); done
commit="$(git -C "$here" rev-parse HEAD)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
git clone --quiet --no-checkout "$here" "$tmp/dova"
git -C "$tmp/dova" checkout --quiet "$commit"
# Objects compiled in an earlier clone are reused from the cache.
export CCACHE_BASEDIR="$tmp/dova" CCACHE_NOHASHDIR=1
(cd "$tmp/dova" && ./scripts/deps.sh && ./scripts/build.sh)
clone="$tmp/dova"
bin="$clone/build/bin"
missing=$(nm -D --defined-only "$bin/boardcore.so" | awk '{print $3}' | sort |
  comm -13 - <(sort "$clone/build/tests/dova/fake_boardcore/fake_boardcore.exports"))
if [ -n "$missing" ]; then
  echo "boardcore.so lacks $(echo "$missing" | wc -l) bound entries; the shim answers them with 0"
  mv "$bin/boardcore.so" "$bin/boardcore_real.so"
  cp "$clone/build/tests/modules/boardcore_shim.so" "$bin/boardcore.so"
fi
report="$tmp/view.jsonl"
(cd "$tmp/dova" && DOVA_VIEW_REPORT="$report" DOVA_EXIT_AFTER_PAINT=1 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1920x1080x24" ./run.sh "${files[@]}")
mkdir -p "$out"
cp "$report" "$out/smoke.jsonl"
"$tmp/dova/build/tests/e2e/board_compare" "$report" "$out/smoke" "${files[@]}"
echo "pictures: $out/smoke_grab.png, smoke_gerbv.png, smoke_difference.png"
