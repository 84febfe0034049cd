#!/usr/bin/env bash
# A real click on the add-machine button of a fresh game buys one machine: the
# save file written on quitting holds one more machine for the level.
set -u
exe=${1:?usage: add_machine.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs xdotool python3
export CONFECTORY_UI_DUMP="$work/ui.json"
mkdir -p "$work/data"

cat >"$work/play.sh" <<'PLAY'
set -u
"$EXE" --data-dir "$WORK/data" >"$WORK/log" 2>&1 &
game=$!
# Wait for the level's HUD (the loading screen takes a few seconds).
button=""
for _ in $(seq 1 600); do
    kill -0 "$game" 2>/dev/null || { echo "FAIL: the game exited early"; cat "$WORK/log"; exit 1; }
    button=$(python3 - "$WORK/ui.json" <<'PY' 2>/dev/null
import json, sys
doc = json.load(open(sys.argv[1]))
for b in doc["buttons"]:
    if b["name"] == "AddMachineBtn" and b["interactable"]:
        print(b["x"], b["y"])
        break
PY
)
    [ -n "$button" ] && break
    sleep 0.1
done
if [ -z "$button" ]; then
    kill -TERM "$game"; wait "$game"
    echo "FAIL: no interactable add-machine button on screen within 60 s"
    cat "$WORK/log"
    exit 1
fi
window=$(xdotool search --sync --name '^Confectory$' | head -n 1)
read -r x y <<<"$button"
xdotool mousemove --window "$window" "$x" "$y"
sleep 0.3
xdotool click 1
sleep 1.5
# Closing: the window system's quit request, handled like the close button.
kill -TERM "$game"
wait "$game"
quit=$?
[ "$quit" -eq 0 ] || { echo "FAIL: the game exited with status $quit when closed"; cat "$WORK/log"; exit 1; }
PLAY

EXE="$exe" WORK="$work" timeout 200 "$xserver" 720x1280x24 bash "$work/play.sh"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the play script failed ($status)"; exit 1; }

python3 - "$work/data/data.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
level = doc["selectedLevel"]
counters = doc["levelData"][level]["machineCounters"]
total = sum(counters)
print("level", level, "machineCounters", counters)
if total != 1:
    print("FAIL: expected 1 machine after one add-machine click on a fresh game, got", total)
    sys.exit(1)
print("PASS")
PY
