#!/usr/bin/env bash
# `simulate --data-dir` into a real folder: the saves stay in memory during
# the run (the folder holds no save while it plays), and the last one is
# written at the end, or when SIGINT or SIGTERM stops the run (which then
# exits with 128 + the signal and says where the save is).
set -u
exe="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { echo "ok: $1"; pass=$((pass + 1)); }
bad() { echo "FAIL: $1"; fail=$((fail + 1)); }
# The save in DIR parses and the game loads it.
loads() {
  python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$1/data.json" 2>/dev/null &&
    printf 'wait 6\ndump\n' | "$exe" script - --data-dir "$1" 2>/dev/null | grep -q '"text":"Data Loaded."'
}

# To the end: one save, written when the run is over.
mkdir "$tmp/end"
if "$exe" simulate --fast --hours 2 --data-dir "$tmp/end" --out "$tmp/end" >"$tmp/end.txt" 2>&1; then
  if loads "$tmp/end"; then ok "a finished run leaves a save that loads"; else bad "no loadable save after a finished run"; fi
  cash=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["totalCash"])' "$tmp/end/data.json" 2>/dev/null)
  [ -n "$cash" ] && [ "$cash" != 0 ] && ok "the save holds the run's cash ($cash)" || bad "the save holds no cash: '$cash'"
else
  bad "a two-hour run failed"; cat "$tmp/end.txt"
fi

# Stopped by a signal a second into a long run.
for sig in INT TERM; do
  d="$tmp/$sig"; mkdir "$d"
  "$exe" simulate --fast --hours 8760 --data-dir "$d" --out "$d" >"$d.out" 2>"$d.err" &
  pid=$!
  sleep 1
  if [ -e "$d/data.json" ]; then bad "SIG$sig: a save was written while the run played"; else ok "SIG$sig: nothing saved to disk while the run plays"; fi
  kill -s "$sig" "$pid"
  # It stops at its next frame; a run that ignored the signal is killed after 60 s.
  for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"; status=$?
  want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] && ok "SIG$sig: exit status $status" || bad "SIG$sig: exit status $status, not $want"
  grep -q "stopped by SIG$sig; the last save is in $d" "$d.err" && ok "SIG$sig: says where the save is" ||
    { bad "SIG$sig: no message"; cat "$d.err"; }
  if loads "$d"; then ok "SIG$sig: the last save loads"; else bad "SIG$sig: no loadable save"; fi
done
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
