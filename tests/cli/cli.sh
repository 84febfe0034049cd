#!/usr/bin/env bash
# The command line: bad options and data directories get clear errors, not crashes.
set -u
exe="$1"
fail=0; pass=0
check() {  # name expected-status stderr-substring command...
  local name="$1" want="$2" text="$3"; shift 3
  local err; err=$(timeout 60 "$@" 2>&1 >/dev/null </dev/null); local got=$?
  if [ "$got" -ne "$want" ] || ! grep -qF -- "$text" <<<"$err"; then
    echo "FAIL $name: status $got (wanted $want), stderr: $err"; fail=$((fail+1))
  else pass=$((pass+1)); fi
}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
touch "$tmp/file"; mkdir "$tmp/ro"; chmod 500 "$tmp/ro"
printf 'frames 1\n' > "$tmp/ok.scn"
check "data dir is a file" 2 "not a directory" "$exe" script "$tmp/ok.scn" --data-dir "$tmp/file"
if [ "$(id -u)" -ne 0 ]; then
  check "data dir not writable" 2 "not writable" "$exe" script "$tmp/ok.scn" --data-dir "$tmp/ro"
fi
check "missing script" 2 "cannot open script" "$exe" script "$tmp/none.scn"
check "bad window" 2 "--window" "$exe" --window 12by3
check "unknown option" 2 "" "$exe" --frobnicate
check "version" 0 "" "$exe" --version
out=$("$exe" --version); grep -q '^confectory ' <<<"$out" || { echo "FAIL version text: $out"; fail=$((fail+1)); }
printf 'frames 2\ndump\n' | "$exe" script - > "$tmp/out" 2>/dev/null
grep -q '"frame":2' "$tmp/out" && pass=$((pass+1)) || { echo "FAIL script from stdin"; fail=$((fail+1)); }
# The headless commands load no window, graphics or sound library: the window
# is a program of its own beside this one.
if command -v ldd >/dev/null; then
  libs=$(ldd "$exe")
  if grep -qiE 'libSDL2|libGL|libOpenGL|libEGL|libepoxy' <<<"$libs"; then
    echo "FAIL headless executable links window libraries:"; grep -iE 'SDL|GL|epoxy' <<<"$libs"
    fail=$((fail+1))
  else pass=$((pass+1)); fi
fi
# Without the window program beside it, the window command says so.
mkdir "$tmp/alone"; cp "$exe" "$tmp/alone/confectory"
check "no window program" 1 "no game window" env CONFECTORY_ASSETS="$(cd "$(dirname "$0")/../../assets" && pwd)" \
  "$tmp/alone/confectory" --data-dir "$tmp/d"
# Bullet comes in the physics module, loaded when the first world is made: the
# program itself does not need its libraries; without the module the headless
# commands say so before they start, and with a broken one when a level needs it.
if command -v ldd >/dev/null; then
  if grep -qi 'libBullet' <<<"$libs"; then
    echo "FAIL the headless executable links Bullet itself:"; grep -i bullet <<<"$libs"
    fail=$((fail+1))
  else pass=$((pass+1)); fi
fi
assets="$(cd "$(dirname "$0")/../../assets" && pwd)"
check "no physics module" 1 "physics module" env CONFECTORY_ASSETS="$assets" \
  "$tmp/alone/confectory" script "$tmp/ok.scn"
check "no physics module, simulate" 1 "physics module" env CONFECTORY_ASSETS="$assets" \
  "$tmp/alone/confectory" simulate --hours 0.01
printf 'not a shared object\n' >"$tmp/alone/confectory-physics.so"
printf 'wait 6\nframes 1\n' >"$tmp/level.scn"
check "broken physics module" 1 "cannot load the physics module" env CONFECTORY_ASSETS="$assets" \
  "$tmp/alone/confectory" script "$tmp/level.scn"
# A shared object that is not the game's module, or a module of another build
# (whose view of the engine's types is not this program's), is refused, not run.
if command -v cc >/dev/null; then
  printf 'int nothing_here;\n' | cc -shared -fPIC -x c - -o "$tmp/alone/confectory-physics.so"
  check "not a physics module" 1 "not a physics module of this game" env CONFECTORY_ASSETS="$assets" \
    "$tmp/alone/confectory" script "$tmp/level.scn"
  printf '%s\n' 'const char* confectory_physics_stamp(void) { return "0123"; }' \
    'void* confectory_new_physics_world(void) { return 0; }' |
    cc -shared -fPIC -x c - -o "$tmp/alone/confectory-physics.so"
  check "physics module of another build" 1 "another build of the game" \
    env CONFECTORY_ASSETS="$assets" "$tmp/alone/confectory" script "$tmp/level.scn"
fi
# Numbers are decimal, finite and within their documented range.
mkdir "$tmp/scriptdir"
check "script is a directory" 2 "is a directory" "$exe" script "$tmp/scriptdir"
check "hours nan" 2 "expected a decimal number" "$exe" simulate --hours nan
check "hours hexadecimal" 2 "expected a decimal number" "$exe" simulate --hours 0x10
check "seed negative" 2 "expected a whole number" "$exe" simulate --seed -1 --hours 0.001
check "seed past 64 bits" 2 "expected a whole number" "$exe" script "$tmp/ok.scn" --seed 18446744073709551616
check "screenshot after nan" 2 "expected a decimal number" "$exe" --screenshot "$tmp/s.png" --after nan
# Options before a sub-command count for it, or are refused; never ignored.
"$exe" --data-dir "$tmp/top" script "$tmp/ok.scn" >/dev/null 2>&1
[ -s "$tmp/top/data.json" ] && pass=$((pass+1)) || { echo "FAIL --data-dir before script ignored"; fail=$((fail+1)); }
check "window for a script" 2 "is for the game window" "$exe" --window 720x1280 script "$tmp/ok.scn"
check "--in-level for simulate" 2 "is for the game window" "$exe" --in-level simulate --hours 0.01
check "data dir twice" 2 "given twice" "$exe" --data-dir "$tmp/a" script "$tmp/ok.scn" --data-dir "$tmp/b"
check "runs with a seed" 2 "excludes" "$exe" simulate --runs 2 --seed 3
check "no runs" 2 "--runs" "$exe" simulate --runs 0
check "no threads" 2 "--jobs" "$exe" simulate --runs 2 --jobs 0
check "sessions without a unit" 2 "the unit is s, m or h" "$exe" simulate --sessions 10/3h
check "sessions without a gap" 2 "more often than they last" "$exe" simulate --sessions 3h/1h
check "sessions shorter than a minute" 2 "at least a minute" "$exe" simulate --sessions 30s/1h
check "unknown player" 2 "--player" "$exe" simulate --player perfect
"$exe" simulate --fast --hours 0.2 --seeds 2,5 --jobs 2 --out "$tmp" > "$tmp/many" 2>/dev/null
grep -q '2 runs (seeds 2 5)' "$tmp/many" && grep -q '^game_seconds,cash_q1,cash_median' "$tmp/sim.csv" \
  && pass=$((pass+1)) || { echo "FAIL several runs: $(cat "$tmp/many")"; fail=$((fail+1)); }
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
