#!/bin/sh
# One installed program folder, made read-only, started by two users in turn
# (two HOMEs, no XDG_CONFIG_HOME) with a real board: each user's settings go
# to that user's own ~/.config/dova and stay that user's, and nothing under
# the program folder is written, added or removed. Root ignores the folder's
# modes, so the folder is also compared, file by file, before and after.
# Arguments: program folder, board file.
set -u
bin=$1; board=$2
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
mkdir "$tmp/dova" "$tmp/one" "$tmp/two"
cp "$bin/dova" "$tmp/dova/"
for f in "$bin"/*.so "$bin"/*.bn "$bin"/*.txt; do [ -e "$f" ] && cp "$f" "$tmp/dova/"; done
for d in Language images; do [ -d "$bin/$d" ] && cp -r "$bin/$d" "$tmp/dova/"; done
# A site default a user's first start copies.
mkdir "$tmp/dova/userfiles"
printf '[site]\r\nshipped=1\r\n' > "$tmp/dova/userfiles/default_inputSxy.ini"
# The first user already has a setting of their own.
mkdir -p "$tmp/one/.config/dova/userfiles"
printf '[owner]\r\nname=one\r\n' > "$tmp/one/.config/dova/userfiles/env_dova.ini"
chmod -R a-w "$tmp/dova"

snapshot() { (cd "$tmp/dova" && find . -printf '%p %s %T@ %m\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(snapshot)

status=0
for user in one two; do
  (cd "$tmp" && env -u XDG_CONFIG_HOME HOME="$tmp/$user" DOVA_VIEW_REPORT="$tmp/$user.jsonl" DOVA_EXIT_AFTER_PAINT=nograb QT_QPA_PLATFORM=offscreen \
    timeout 120 "$tmp/dova/dova" "$board" >"$tmp/$user.log" 2>&1)
  code=$?
  if [ $code -ne 0 ]; then echo "$user: dova exited with $code"; tail -20 "$tmp/$user.log"; status=1; continue; fi
  settings="$tmp/$user/.config/dova/userfiles/env_dova.ini"
  if ! grep -q SCREENPIXW "$settings" 2>/dev/null; then
    echo "$user: the start wrote no settings into $settings"; status=1
  fi
done
# The second user starts with nothing: the first start copies the site's defaults.
grep -q 'shipped=1' "$tmp/two/.config/dova/userfiles/default_inputSxy.ini" 2>/dev/null ||
  { echo "two: the shipped default was not copied into the user's folder"; status=1; }
grep -q 'name=one' "$tmp/one/.config/dova/userfiles/env_dova.ini" || { echo "one: lost its own setting"; status=1; }
grep -q 'name=one' "$tmp/two/.config/dova/userfiles/env_dova.ini" && { echo "two: holds the first user's setting"; status=1; }
after=$(snapshot)
if [ "$before" != "$after" ]; then
  echo "the program folder changed:"; printf '%s\n' "$before" > "$tmp/before"; printf '%s\n' "$after" > "$tmp/after"
  diff "$tmp/before" "$tmp/after" | head -20; status=1
fi
[ $status -eq 0 ] && echo "two users, one read-only program folder: settings apart, program folder untouched"
exit $status
