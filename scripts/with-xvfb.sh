#!/usr/bin/env bash
# Runs a command against a private Xvfb server: scripts/with-xvfb.sh [--no-glx] COMMAND [ARGS...]
# --no-glx leaves GLX out of the server: a display on which no OpenGL context can be made.
#
# -noreset keeps the server (and the atoms below) alive when a test's last window closes.
# JUCE looks up several window-manager atoms without creating them; a bare Xvfb has no window
# manager to create them, and windows then die with BadAtom, so they are interned first.
set -euo pipefail

glx=(+extension GLX)
if [ "${1:-}" = "--no-glx" ]; then glx=(-extension GLX); shift; fi

work="$(mktemp -d)"
server_pid=""
cleanup()
{
    if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/atoms.c" <<'CODE'
#include <X11/Xlib.h>
#include <stdio.h>

static const char* const names[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE",
    "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
    "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN",
    "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"
};

int main (void)
{
    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
        return 1;

    for (unsigned i = 0; i < sizeof (names) / sizeof (names[0]); ++i)
        if (XInternAtom (display, names[i], False) == None)
            fprintf (stderr, "could not create atom %s\n", names[i]);

    XCloseDisplay (display);
    return 0;
}
CODE
cc -o "$work/atoms" "$work/atoms.c" -lX11

# Xvfb picks a free display itself and writes its number to the pipe once it listens, so runs
# started side by side never share (or take down) one another's server.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1600x1400x24 -noreset -nolisten tcp "${glx[@]}" 3> "$work/displayfd" > "$work/xvfb.log" 2>&1 &
server_pid=$!
number=""
read -r -t 30 number < "$work/displayfd" || true
if [ -z "$number" ]; then cat "$work/xvfb.log"; exit 1; fi
export DISPLAY=":${number}"

for _ in $(seq 1 100); do
    if "$work/atoms" 2> /dev/null; then break; fi
    if ! kill -0 "$server_pid" 2> /dev/null; then cat "$work/xvfb.log"; exit 1; fi
    sleep 0.1
done
"$work/atoms"

export LIBGL_ALWAYS_SOFTWARE=1
"$@"
