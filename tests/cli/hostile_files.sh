#!/usr/bin/env bash
# Hostile files and a second game on one data directory: every run ends with
# a clear error line and status, never a crash, and the save is left as it was.
set -u
exe="$1"; assets="$2"
fail=0; pass=0
ok() { pass=$((pass+1)); }
bad() { echo "FAIL $*"; fail=$((fail+1)); }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/lib/hold.sh"
deep() { python3 -c "import sys; n=int(sys.argv[1]); print(sys.argv[2] + '['*n + ']'*n + sys.argv[3])" "$@"; }
printf 'wait 6\ndump\nquit\n' > "$tmp/look.scn"

# run NAME STATUS TEXT DIR [env...]: the script look.scn on DIR; status and a
# text of its output (standard output and error together) are checked.
run() {
  local name="$1" want="$2" text="$3" dir="$4"; shift 4
  local out; out=$(env "$@" "$exe" script "$tmp/look.scn" --data-dir "$dir" 2>&1 </dev/null); local got=$?
  if [ "$got" -ne "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    bad "$name: status $got (wanted $want), output lacks '$text': $(tail -c 400 <<<"$out")"
  else ok; fi
}

# A save nested 50,000 deep, one of 5 MiB, one with a byte that is not UTF-8:
# each is an error line and is kept aside as it was.
for kind in deep huge byte; do
  d="$tmp/$kind"; mkdir "$d"
  case $kind in
    deep) deep 50000 '{"totalCash": 5, "x": ' '}' > "$d/data.json"; text="nested more than 64" ;;
    huge) { printf '{"totalCash": 5'; head -c 5242880 /dev/zero | tr '\0' ' '; printf '}'; } > "$d/data.json"; text="allowed; not read" ;;
    byte) printf '{"totalCash": 5, "nextDate": "\xff"}' > "$d/data.json"; text="invalid string" ;;
  esac
  cp "$d/data.json" "$tmp/$kind.before"
  run "save $kind" 0 "$text" "$d"
  # Kept aside byte for byte; data.json is a new game's save.
  cmp -s "$d"/data.json.unreadable-* "$tmp/$kind.before" && ok || bad "save $kind: not kept aside: $(ls -A "$d")"
done

# Settings files and designer files nested 100,000 deep, under an unknown key.
mkdir "$tmp/ads"; deep 100000 '{"unknownKey": ' '}' > "$tmp/ads/ads.json"
run "ads.json deep" 0 "nested more than 64" "$tmp/ads"
printf '{"sdkKey": "\xfe"}' > "$tmp/ads/ads.json"
run "ads.json byte" 0 "invalid string" "$tmp/ads"
cp -r "$assets" "$tmp/assets"; deep 100000 '{"levels": ' '}' > "$tmp/assets/levels.json"
mkdir "$tmp/levels"
# A designer file is part of the game: a bad one stops it at start.
run "levels.json deep" 1 "nested more than 64" "$tmp/levels" CONFECTORY_ASSETS="$tmp/assets"

# A script's `set` value nested 100,000 deep; a network name that is not UTF-8.
{ printf 'wait 1\nset totalCash '; deep 100000 '' ''; } > "$tmp/set.scn"
out=$("$exe" script "$tmp/set.scn" 2>&1); st=$?
[ "$st" -eq 2 ] && grep -qF "set.scn:2: set: the value is not valid JSON: line 1: nested more than 64" <<<"$out" && ok ||
  bad "deep set: status $st: $(tail -c 300 <<<"$out")"
printf 'wait 1\nads revenue banner \xff 1\ndump\n' > "$tmp/byte.scn"
out=$("$exe" script "$tmp/byte.scn" 2>/dev/null); st=$?
[ "$st" -eq 0 ] && python3 -c 'import json,sys; json.loads(sys.stdin.read())' <<<"$out" && ok ||
  bad "revenue with a bad byte: status $st"
printf 'wait 1\nexplode \xff\n' > "$tmp/cmd.scn"
out=$("$exe" script "$tmp/cmd.scn" 2>&1); st=$?
[ "$st" -eq 2 ] && grep -qF "unknown command 'explode'" <<<"$out" && python3 -c 'import sys; sys.stdin.buffer.read().decode("utf-8")' <<<"$out" && ok ||
  bad "bad byte in a command: status $st: $out"

# Two games on one data directory: the second is refused and saves nothing.
mkdir "$tmp/shared"
printf 'wait 6\nset totalCash 5000000\nquit\n' > "$tmp/rich.scn"
"$exe" script "$tmp/rich.scn" --data-dir "$tmp/shared" >/dev/null 2>&1
cp "$tmp/shared/data.json" "$tmp/shared.before"
hold "$tmp/shared"   # the first game waits for its script: it holds the lock
out=$("$exe" script "$tmp/look.scn" --data-dir "$tmp/shared" 2>&1); st=$?
[ "$st" -eq 1 ] && grep -qF "$tmp/shared: another Confectory game is using this data directory" <<<"$out" && ok ||
  bad "second game: status $st: $out"
out=$("$exe" simulate --hours 0.01 --data-dir "$tmp/shared" --out "$tmp" 2>&1); st=$?
[ "$st" -eq 1 ] && grep -qF "another Confectory game" <<<"$out" && ok || bad "second simulator: status $st: $out"
cmp -s "$tmp/shared/data.json" "$tmp/shared.before" && ok || bad "the second game touched the save"
printf 'quit\n' >&3; exec 3>&-
wait "$first"
grep -q '"totalCash": 5000000' "$tmp/shared/data.json" && ok || bad "the first game's cash is gone"

# Temporary files of a killed save go at the next start; a linked save is
# replaced where the link points.
mkdir "$tmp/stale"; : > "$tmp/stale/.data.json.Ab12Cd"; : > "$tmp/stale/.data.json.keep-this"
run "stale temporaries" 0 "Data Reset Completed." "$tmp/stale"
[ ! -e "$tmp/stale/.data.json.Ab12Cd" ] && [ -e "$tmp/stale/.data.json.keep-this" ] && ok ||
  bad "stale temporary: $(ls -A "$tmp/stale")"
mkdir -p "$tmp/linked" "$tmp/real"; cp "$tmp/shared/data.json" "$tmp/real/save.json"
ln -s ../real/save.json "$tmp/linked/data.json"
run "linked save" 0 "Data Loaded." "$tmp/linked"
[ -L "$tmp/linked/data.json" ] && grep -q '"totalCash": 5000000' "$tmp/real/save.json" &&
  ! ls -A "$tmp/real" | grep -qvE '^(save\.json(\.backup-[123])?|\.confectory\.lock)$' && ok ||
  bad "linked save detached or lost: $(ls -lA "$tmp/linked" "$tmp/real")"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
