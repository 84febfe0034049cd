#!/usr/bin/env bash
# The window writes only regular files and never waits on one: a FIFO named
# analytics_events.jsonl, a folder or a device node as CONFECTORY_UI_DUMP are
# error lines and are left as they were; a benchmark length past its bound is
# refused at once. Device nodes are made here, never taken from /dev.
set -u
exe=${1:?usage: files.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs
fail=0
bad() { echo "FAIL $*"; fail=1; }
window() {  # DATA-DIR LOG [VAR=VALUE...]: two seconds of the game, then a screenshot and quit
  local dir="$1" log="$2"; shift 2
  env "$@" timeout 120 "$xserver" 720x1280x24 \
    "$exe" --data-dir "$dir" --screenshot "$work/shot.png" --after 2 >"$log" 2>&1
}

mkdir -p "$work/data" "$work/dump-folder"
mkfifo "$work/data/analytics_events.jsonl" "$work/data/analytics_design.jsonl"
window "$work/data" "$work/log" CONFECTORY_UI_DUMP="$work/dump-folder"; st=$?
[ "$st" -eq 0 ] || bad "with a FIFO for analytics: status $st: $(tail -5 "$work/log")"
[ -p "$work/data/analytics_events.jsonl" ] && [ -p "$work/data/analytics_design.jsonl" ] ||
  bad "the analytics FIFOs were replaced"
grep -qF "analytics_events.jsonl: is a FIFO, not a regular file" "$work/log" || bad "no error line for the FIFO"
[ -d "$work/dump-folder" ] && [ -z "$(ls -A "$work/dump-folder")" ] && [ -z "$(ls -A "$work" | grep -F dump-folder.)" ] ||
  bad "the dump folder was touched, or a stray file was left: $(ls -A "$work")"
grep -qF "CONFECTORY_UI_DUMP: $work/dump-folder: is a directory" "$work/log" || bad "no error line for the dump folder"

if [ "$(id -u)" -eq 0 ]; then
  mknod "$work/device" c 1 3
  window "$work/data" "$work/log2" CONFECTORY_UI_DUMP="$work/device"; st=$?
  [ "$st" -eq 0 ] && [ "$(stat -c '%F %t:%T' "$work/device")" = "character special file 1:3" ] &&
    grep -qF "is a character device" "$work/log2" || bad "dump to a device: status $st: $(tail -3 "$work/log2")"
else
  echo "(not root: no device node)"
fi

# A benchmark length that does not fit is refused at once.
out=$(CONFECTORY_BENCH_FRAMES=99999999999999999999 timeout 60 "$xserver" 720x1280x24 \
  "$exe" --data-dir "$work/data" 2>&1); st=$?
[ "$st" -eq 2 ] && grep -qF "CONFECTORY_BENCH_FRAMES: expected" <<<"$out" || bad "bench frames overflow: status $st: $out"

[ "$fail" -eq 0 ] && echo "PASS"
exit "$fail"
