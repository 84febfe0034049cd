#!/usr/bin/env bash
# The command line: bad options and data directories get clear errors, not crashes.
set -u
exe="$1"
fail=0; pass=0
check() {  # name expected-status stderr-substring command...
  local name="$1" want="$2" text="$3"; shift 3
  local err; err=$("$@" 2>&1 >/dev/null </dev/null); local got=$?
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
check "no window program" 1 "no game window" "$tmp/alone/confectory" --data-dir "$tmp/d"
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
