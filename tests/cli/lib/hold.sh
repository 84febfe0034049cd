# Sourced by the command-line tests that need a first game holding a data
# directory's lock; they set `exe` and `tmp` first.

# locked FILE: some process holds an flock on FILE (read from /proc/locks,
# so that looking never takes the lock itself).
locked() {
  local ino
  ino=$(stat -c %i "$1" 2>/dev/null) || return 1
  grep -qE "FLOCK .* [0-9a-f]+:[0-9a-f]+:$ino " /proc/locks
}
# hold DIR [LOCK]: a first game on DIR waiting for its script on descriptor 3
# (its pid in `first`, its output in $tmp/first.out), once it holds the lock
# file LOCK (by default DIR's own): a slow start (a sanitizer build) must not
# let a second game in before the first has locked.
hold() {
  local lock="${2:-$1/.confectory.lock}"
  rm -f "$tmp/hold"; mkfifo "$tmp/hold"
  "$exe" script - --data-dir "$1" <"$tmp/hold" >"$tmp/first.out" 2>&1 &
  first=$!
  exec 3>"$tmp/hold"
  printf 'wait 6\n' >&3
  for _ in $(seq 300); do [ -e "$1/data.json" ] && locked "$lock" && break; sleep 0.1; done
}
