#!/usr/bin/env bash
# A player's start: standard error stays empty (it carries warnings and errors
# only; --verbose adds the info lines), the save goes to the data folder and
# the analytics records to the state folder ($XDG_STATE_HOME/confectory, else
# ~/.local/state/confectory), never beside the save.
set -u
exe=${1:?usage: quiet.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# run NAME ENV... -- ARGS...: the window with a fresh home, errors in NAME.err.
run() {
    local name="$1"; shift
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done; shift
    timeout 120 env -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$work/$name" "${envs[@]}" \
        "$xserver" 720x1280x24 "$exe" "$@" \
        --screenshot "$work/$name.png" --after "${AFTER:-1}" >"$work/$name.out" 2>"$work/$name.err" ||
        bad "$name: status $?: $(cat "$work/$name.err")"
}

run plain --
[ -s "$work/plain.err" ] && bad "a plain start wrote to standard error: $(head -c 600 "$work/plain.err")"
[ -f "$work/plain/.local/share/confectory/data.json" ] || bad "no save in ~/.local/share/confectory"
[ -s "$work/plain/.local/state/confectory/analytics_events.jsonl" ] ||
    bad "no analytics records in ~/.local/state/confectory"
ls "$work/plain/.local/share/confectory/" | grep -q analytics &&
    bad "analytics records beside the save: $(ls "$work/plain/.local/share/confectory/")"

run xdg XDG_DATA_HOME="$work/xdg-data" XDG_STATE_HOME="$work/xdg-state" --
[ -f "$work/xdg-data/confectory/data.json" ] || bad "no save in \$XDG_DATA_HOME/confectory"
[ -s "$work/xdg-state/confectory/analytics_events.jsonl" ] ||
    bad "no analytics records in \$XDG_STATE_HOME/confectory"

# The state folder cannot be made: the game plays on and says why.
: >"$work/not-a-folder"
run blocked XDG_STATE_HOME="$work/not-a-folder" --
grep -q "state directory.*analytics records are not kept" "$work/blocked.err" ||
    bad "an unusable state folder was not reported: $(cat "$work/blocked.err")"

# The advert manager's lines come 2 s into the game.
AFTER=2.5 run verbose -- --verbose
grep -q '^\[info\] OpenGL renderer' "$work/verbose.err" ||
    bad "--verbose does not show the start-up lines: $(head -c 600 "$work/verbose.err")"
grep -q '^\[info\] Enabling AppOpen Ads' "$work/verbose.err" ||
    bad "--verbose does not show the advert lines"

# The headless runner: its dumps hold every line; standard error only errors.
printf 'wait 4\ndump\nquit\n' >"$work/look.scn"
"$exe" script "$work/look.scn" >"$work/script.out" 2>"$work/script.err" || bad "script failed"
grep -q '"text":"Data Reset Completed."' "$work/script.out" || bad "the dump lost its info lines"
[ -s "$work/script.err" ] && bad "a script run wrote to standard error: $(head -c 600 "$work/script.err")"
"$exe" script "$work/look.scn" --verbose >/dev/null 2>"$work/script.err" || bad "script --verbose failed"
grep -q '^\[info\] Data Reset Completed.' "$work/script.err" || bad "script --verbose shows no info lines"

[ "$fail" -eq 0 ] && echo "PASS: quiet by default, records in the state folder"
exit "$fail"
