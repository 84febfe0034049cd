#!/usr/bin/env bash
# No save is ever lost or silently abandoned, and nothing is written where it
# does not belong: refused saves are kept aside and a good backup restored,
# only regular files are read, replaced or created, the lock holds what is
# saved, permissions stay, bad script input gets a clear error, and a crash
# is told of at the next start. Device nodes are made here, never taken from /dev.
set -u
exe="$1"
fail=0; pass=0
ok() { pass=$((pass+1)); }
bad() { echo "FAIL $*"; fail=$((fail+1)); }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/lib/hold.sh"
root=0; [ "$(id -u)" -eq 0 ] && root=1
command -v jq >/dev/null || { echo "skipped: jq is not installed"; exit 77; }

printf 'wait 6\ndump\nquit\n' > "$tmp/look.scn"
# look DIR [VAR=VALUE...]: plays look.scn on DIR; $out is its dump, $err its
# standard error, $st its status.
look() {
  local dir="$1"; shift
  out=$(env "$@" timeout 60 "$exe" script "$tmp/look.scn" --data-dir "$dir" 2>"$tmp/err" </dev/null)
  st=$?; err=$(cat "$tmp/err")
}
q() { jq -r "$1" <<<"$out" 2>/dev/null; }
logged() { jq -e --arg t "$1" '[.log[].text | select(contains($t))] | length > 0' <<<"$out" >/dev/null 2>&1; }
notice() { q '.ui["NoticeBoard.message"].text'; }
showing() { q '.ui["NoticeBoard.panel"].showing'; }
cash_in() { jq -r .totalCash "$1" 2>/dev/null; }
# save DIR CASH: a good save holding CASH, written by the game itself.
save() {
  printf 'wait 6\nset totalCash %s\nquit\n' "$2" > "$tmp/cash.scn"
  "$exe" script "$tmp/cash.scn" --data-dir "$1" >/dev/null 2>&1
}
save "$tmp/good" 1234
[ "$(cash_in "$tmp/good/data.json")" = 1234 ] || { echo "FAIL the game wrote no save"; exit 1; }

# --- A refused save is kept aside; the newest good backup, or a new game, follows.
# name | data.json | backup-1 | backup-2 | cash after | the notice says
flip() { python3 -c 'import sys; b=bytearray(open(sys.argv[1],"rb").read()); i=b.index(b":"); b[i]^=1; sys.stdout.buffer.write(b)' "$1"; }
while IFS='|' read -r name file b1 b2 want says; do
  d="$tmp/refused-$name"; mkdir "$d"
  case $file in
    negative) printf '{"totalCash": -5}' > "$d/data.json" ;;
    flipped) flip "$tmp/good/data.json" > "$d/data.json" ;;
  esac
  for n in 1 2; do
    v=$([ $n = 1 ] && echo "$b1" || echo "$b2")
    case $v in
      none) ;;
      bad) printf '{"totalCash": "lots"}' > "$d/data.json.backup-$n" ;;
      *) sed "s/\"totalCash\": 1234/\"totalCash\": $v/" "$tmp/good/data.json" > "$d/data.json.backup-$n" ;;
    esac
  done
  cp "$d/data.json" "$tmp/before"
  look "$d"
  [ "$st" -eq 0 ] && [ "$(q .state.totalCash)" = "$want" ] && logged "Data not loaded" && ok ||
    bad "refused $name: status $st, cash $(q .state.totalCash) (wanted $want)"
  aside=$(cd "$d" && ls data.json.unreadable-* 2>/dev/null)
  [[ "$aside" =~ ^data\.json\.unreadable-[0-9]{8}-[0-9]{6}$ ]] && cmp -s "$d/$aside" "$tmp/before" && ok ||
    bad "refused $name: not kept aside byte for byte: $(ls -A "$d")"
  [ "$(showing)" = true ] && grep -qF "$aside" <<<"$(notice)" && grep -qF "$says" <<<"$(notice)" && ok ||
    bad "refused $name: the notice: $(showing) '$(notice)'"
  # Saved at once and from then on: the next start loads it and says nothing.
  [ "$(cash_in "$d/data.json")" = "$want" ] && ok || bad "refused $name: data.json holds $(cash_in "$d/data.json")"
  look "$d"
  [ "$st" -eq 0 ] && logged "Data Loaded." && [ "$(showing)" = false ] && [ "$(q .state.totalCash)" = "$want" ] && ok ||
    bad "refused $name: the next start: status $st, notice $(showing), cash $(q .state.totalCash)"
done <<'EOF'
no-backup|negative|none|none|0|a new game begins
flipped-byte|flipped|1111|none|1111|latest good backup was restored
bad-newest-backup|negative|bad|2222|2222|latest good backup was restored
EOF

# Three rolling backups, each a save that loads.
for c in 1 2 3 4 5; do save "$tmp/rolling" "$c"; done
n=0; for b in 1 2 3; do
  [ -n "$(cash_in "$tmp/rolling/data.json.backup-$b")" ] && n=$((n+1))
done
[ "$n" -eq 3 ] && [ ! -e "$tmp/rolling/data.json.backup-4" ] && [ "$(cash_in "$tmp/rolling/data.json")" = 5 ] && ok ||
  bad "rolling backups: $n good of 3: $(ls -A "$tmp/rolling")"

# --- Only regular files: a FIFO, folder, device or link to one named data.json
# or ads.json is an error line at load and is left as it was.
# make NAME KIND: makes one at $d/NAME (false when it cannot be made here).
make() {
  case $2 in
    fifo) mkfifo "$d/$1" ;;
    folder) mkdir "$d/$1" ;;
    device) [ $root = 1 ] && mknod "$d/$1" c 1 3 ;;
    link-fifo) mkfifo "$d/target" && ln -s target "$d/$1" ;;
    link-device) [ $root = 1 ] && mknod "$d/target" c 1 3 && ln -s target "$d/$1" ;;
  esac
}
while IFS='|' read -r file kind says; do
  d="$tmp/kind-$file-$kind"; mkdir "$d"
  make "$file" "$kind" || { echo "(not root: no $kind $file)"; continue; }
  before=$(stat -c '%F %i %t:%T' "$d/$file" "$d/target" 2>/dev/null)
  look "$d"
  after=$(stat -c '%F %i %t:%T' "$d/$file" "$d/target" 2>/dev/null)
  [ "$st" -eq 0 ] && logged "$file: is $says, not a regular file" && [ "$before" = "$after" ] && ok ||
    bad "$kind $file: status $st, '$before' -> '$after': $(q '.log[].text' | grep -F "$file" | head -2)"
  if [ "$file" = data.json ]; then
    [ "$(showing)" = true ] && [ -z "$(cd "$d" && ls -A | grep -v -e '^data.json$' -e '^target$' -e '^\.confectory\.lock$' -e '^ads.json$')" ] && ok ||
      bad "$kind $file: notice $(showing), files $(ls -A "$d")"
  fi
done <<'EOF'
data.json|fifo|a FIFO
data.json|folder|a directory
data.json|device|a character device
data.json|link-fifo|a FIFO
data.json|link-device|a character device
ads.json|fifo|a FIFO
ads.json|folder|a directory
EOF

# A lock file that is a link (or a FIFO) is refused; what it names is untouched.
for kind in link fifo; do
  d="$tmp/lock-$kind"; mkdir "$d"; printf 'keep' > "$tmp/victim-$kind"
  if [ $kind = link ]; then ln -s "$tmp/victim-$kind" "$d/.confectory.lock"; else mkfifo "$d/.confectory.lock"; fi
  look "$d"
  [ "$st" -eq 1 ] && grep -qF ".confectory.lock: the lock file is a" <<<"$err" &&
    [ "$(cat "$tmp/victim-$kind")" = keep ] && [ ! -e "$d/data.json" ] && ok || bad "lock file $kind: status $st: $err"
done

# --- The lock cannot be bypassed (locked and hold: lib/hold.sh).
# A data directory removed while a game runs, and made again by a second game:
# the first one stops saving there (an error line), the second keeps its save.
d="$tmp/removed"; mkdir "$d"; hold "$d"
rm -rf "$d"
save "$d" 777
printf 'set totalCash 5\nfocus false\ndump\nquit\n' >&3; exec 3>&-; wait "$first"; st=$?
[ "$st" -eq 0 ] && grep -qF "removed or replaced while the game ran" "$tmp/first.out" && [ "$(cash_in "$d/data.json")" = 777 ] && ok ||
  bad "removed data directory: status $st, cash $(cash_in "$d/data.json"): $(grep -i 'not saved' "$tmp/first.out" | head -2)"
# Two data directories whose data.json link to one file are one game.
mkdir "$tmp/shared" "$tmp/one" "$tmp/two"; cp "$tmp/good/data.json" "$tmp/shared/save.json"
ln -s ../shared/save.json "$tmp/one/data.json"; ln -s ../shared/save.json "$tmp/two/data.json"
hold "$tmp/one" "$tmp/shared/.confectory.lock"
look "$tmp/two"
[ "$st" -eq 1 ] && grep -qF "another Confectory game" <<<"$err" && ok || bad "linked saves: second game status $st: $err"
printf 'quit\n' >&3; exec 3>&-; wait "$first"
[ "$(cash_in "$tmp/shared/save.json")" = 1234 ] && [ -L "$tmp/one/data.json" ] && ok || bad "linked saves: the save changed"

# --- A save keeps its permissions.
for mode in 600 444 640; do
  d="$tmp/mode-$mode"; mkdir "$d"; cp "$tmp/good/data.json" "$d/"; chmod "$mode" "$d/data.json"
  ino=$(stat -c %i "$d/data.json")
  look "$d"
  [ "$st" -eq 0 ] && [ "$(stat -c %a "$d/data.json")" = "$mode" ] && [ "$(stat -c %i "$d/data.json")" != "$ino" ] && ok ||
    bad "mode $mode: status $st, now $(stat -c %a "$d/data.json")"
done

# --- Script input: a clear error, or read as meant.
# name | status | text of standard error (or of the dump) | script (printf format)
deep() { python3 -c "import sys; n=int(sys.argv[1]); sys.stdout.write('repeat 1\n'*n + 'frames 1\n' + 'end\n'*n + 'dump\n')" "$1"; }
while IFS='|' read -r name want text script; do
  case $name in
    nested-100) deep 100 > "$tmp/in.scn" ;;
    nested-101) deep 101 > "$tmp/in.scn" ;;
    nested-100000) deep 100000 > "$tmp/in.scn" ;;
    *) printf "$script" > "$tmp/in.scn" ;;
  esac
  all=$(timeout 30 "$exe" script "$tmp/in.scn" 2>&1 </dev/null); got=$?
  [ "$got" -eq "$want" ] && grep -qF -- "$text" <<<"$all" && ok || bad "script $name: status $got: $(tail -c 300 <<<"$all")"
done <<'EOF'
nul-byte|2|in.scn:2: unknown command 'a\x00b'|wait 1\na\0b\n
byte-order-mark|0|"frame":60|\xef\xbb\xbfwait 1\ndump\n
nested-100|0|"frame":1|
nested-101|2|in.scn:101: repeat: nested more than 100 deep|
nested-100000|2|in.scn:101: repeat: nested more than 100 deep|
EOF
# A named assets folder that is not one is an error, not passed over.
all=$(CONFECTORY_ASSETS="$tmp/nonexistent" "$exe" script "$tmp/look.scn" 2>&1); got=$?
[ "$got" -eq 1 ] && grep -qF "CONFECTORY_ASSETS=$tmp/nonexistent: not the game's assets folder" <<<"$all" && ok ||
  bad "CONFECTORY_ASSETS missing: status $got: $all"

# --- A crash is told of once at the next start; the newest five notes are kept.
d="$tmp/crashed"; save "$d" 99
printf 'Confectory stopped on fatal signal 11\nBacktrace:\n./confectory(+0x1234)[0x5678]\n' > "$d/crash_note.txt"
for i in 1 2 3 4 5; do printf 'old %s\n' $i > "$d/crash_note-20200101-00000$i.txt"; done
look "$d"
kept=$(cd "$d" && ls crash_note-*.txt | tr '\n' ' ')
[ "$st" -eq 0 ] && logged "closed unexpectedly" && logged "fatal signal 11" && [ "$(showing)" = true ] &&
  grep -qF "closed unexpectedly" <<<"$(notice)" && grep -qF "progress up to the last save is kept" <<<"$(notice)" && ok ||
  bad "crash note: status $st, notice $(showing) '$(notice)'"
[ ! -e "$d/crash_note.txt" ] && [ "$(wc -w <<<"$kept")" -eq 5 ] && [ ! -e "$d/crash_note-20200101-000001.txt" ] &&
  grep -qF "fatal signal 11" "$d"/crash_note-*.txt && ok ||
  bad "crash notes kept: $kept"
[ "$(q .state.totalCash)" = 99 ] && ok || bad "crash: the progress up to the last save is not there"
look "$d"
[ "$st" -eq 0 ] && [ "$(showing)" = false ] && ! logged "closed unexpectedly" && ok || bad "crash told twice"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
