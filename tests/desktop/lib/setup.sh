# The opening the desktop tests share:
#   . "$(dirname "$0")/lib/setup.sh"
#   needs xdotool python3        # the tools the test uses beyond its X server's
# Sets $here (the tests' folder), $xserver (lib/xserver.sh, which runs a
# command in a server of its own) and $work (a folder removed on exit); the
# game draws in software and plays no sound. `needs` skips the test (exit
# 77) when a tool is missing.
here=$(cd "$(dirname "$0")" && pwd)
xserver="$here/lib/xserver.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
needs() {
    local tool
    for tool in Xvfb xauth mcookie "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}
