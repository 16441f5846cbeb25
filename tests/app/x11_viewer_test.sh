#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A viewer's run on a real X server (Xvfb, xdotool, the screen read back
# with ffmpeg):
#   - the setup dialog worked from the keyboard alone: Tab to a mode, an
#     arrow to the next one, Tab on to a checkbox, Space, Enter; the focused
#     control wears a visible mark;
#   - short clicks (10 ms) and key taps reach the panel: the panel button
#     opens the panel, Right plays the next tune (its button turns yellow),
#     the exit button ends the show;
#   - --mode desktop fills a wide screen without a mode switch, the loader
#     keeping its shape between black bars.
# Usage: x11_viewer_test.sh VEXMONT DEMOGEN
# (the script runs itself again inside xvfb-run with --inside SHOW_DIR)
set -euo pipefail
program=$(realpath "$1")
generator=$(realpath "$2")

# Counts the pixels of a w x h box at (x, y) of an RGB24 raw screen that
# pass a Python test on r, g, b.
count_pixels() {  # RAW WIDTH X Y W H TEST
  python3 - "$@" <<'EOF'
import sys
raw, width, x0, y0, w, h, test = sys.argv[1], *map(int, sys.argv[2:7]), sys.argv[7]
data = open(raw, 'rb').read()
n = 0
for y in range(y0, y0 + h):
    for x in range(x0, x0 + w):
        i = (y * width + x) * 3
        r, g, b = data[i], data[i + 1], data[i + 2]
        n += 1 if eval(test) else 0
print(n)
EOF
}

# The screen as raw RGB24.
grab() {  # FILE
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x720 -i "$DISPLAY" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$1"
}

fail() {
  echo "$*"
  exit 1
}

# Waits for the program to end by itself; its status, or fails.
wait_for_end() {  # PID SECONDS
  for _ in $(seq 1 $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then
      local status=0
      wait "$1" || status=$?
      return $status
    fi
    sleep 0.1
  done
  kill "$1" 2>/dev/null || true
  fail "still running after $2 s"
}

click() {  # X Y: a 10 ms click, as a touchpad tap gives
  xdotool mousemove "$1" "$2" mousedown 1 sleep 0.01 mouseup 1
}

if [ "${3:-}" = "--inside" ]; then
  show=$4
  cd "$show"

  # ---- the setup dialog from the keyboard
  "$program" --silent --fixed-step --frames 8 --shot 5:dialog-run.png >dialog.txt 2>&1 &
  pid=$!
  timeout 60 xdotool search --sync --onlyvisible --name "^Vexmont - setup" >/dev/null || { cat dialog.txt; fail "no dialog"; }
  sleep 1
  # Without a window manager the keyboard follows the pointer: onto the dialog.
  xdotool mousemove 640 360
  sleep 0.3
  grab dialog-start.raw
  # The focus starts on OK: its mark is there before any key.
  marks=$(count_pixels dialog-start.raw 1280 0 0 1280 720 'r == 255 and g == 220 and b == 0')
  [ "$marks" -gt 40 ] || fail "no focus mark on the dialog ($marks pixels)"
  xdotool key Tab      # 320x240
  xdotool key Down     # 640x480, checked by the arrow
  for _ in $(seq 1 11); do xdotool key Tab; done  # on to "Do not force video mode"
  xdotool key space
  sleep 0.3
  grab dialog-chosen.raw
  xdotool key Return
  status=0
  wait_for_end "$pid" 60 || status=$?
  [ $status -eq 0 ] || { cat dialog.txt; fail "the run after the dialog ended with $status"; }
  size=$(python3 -c "import struct;d=open('dialog-run.png','rb').read(24);print('%dx%d'%struct.unpack('>II',d[16:24]))")
  [ "$size" = "640x480" ] || fail "the dialog's choice gave a $size picture, not 640x480 in a window"

  # ---- short clicks and taps on the panel
  "$program" --silent --windowed --mode 640x480 --start 1760 >panel.txt 2>&1 &
  pid=$!
  timeout 60 xdotool search --sync --onlyvisible --name '^Vexmont Windows' >/dev/null || fail "no window"
  sleep 3
  # Tune buttons are in 512ths of the screen: tune 0 at (231, 69) 40x27,
  # tune 1 at (20, 129) 151x34; the panel button at 0.95..0.975 of the width.
  yellow='r > 150 and g > 150 and b < 90'
  grab before.raw
  [ "$(count_pixels before.raw 1280 25 121 189 42 "$yellow")" -lt 20 ] || fail "tune 1 lit before the panel"
  click 616 8
  sleep 5  # the panel slides in over 100 frames
  xdotool key Right
  sleep 1
  grab panel.raw
  lit=$(count_pixels panel.raw 1280 25 121 189 42 "$yellow")
  [ "$lit" -ge 20 ] || fail "after a short click on the panel button and Right, tune 1 is not lit ($lit)"
  xdotool key F11
  sleep 1
  grab frame-line.raw
  click 632 8  # the exit button
  status=0
  wait_for_end "$pid" 60 || status=$?
  [ $status -eq 0 ] || { cat panel.txt; fail "the show ended with $status after the exit button"; }

  # ---- full screen at the desktop's size
  "$program" --silent --mode desktop --fixed-step --frames 60 --shot 40:desktop.png >desktop.txt 2>&1 &
  pid=$!
  timeout 60 xdotool search --sync --onlyvisible --name '^Vexmont Windows' >/dev/null || fail "no window"
  geometry=$(xdotool search --onlyvisible --name '^Vexmont Windows' getwindowgeometry | grep Geometry)
  status=0
  wait_for_end "$pid" 120 || status=$?
  [ $status -eq 0 ] || { cat desktop.txt; fail "--mode desktop ended with $status"; }
  echo "$geometry" | grep -q '1280x720' || fail "the full-screen window is not the desktop's size: $geometry"
  ffmpeg -loglevel error -y -i desktop.png -f rawvideo -pix_fmt rgb24 desktop.raw
  # 16:9 around a 4:3 loader: 160 columns of black on each side.
  [ "$(count_pixels desktop.raw 1280 0 0 150 720 'r + g + b > 0')" -eq 0 ] || fail "no bar left of the loader"
  [ "$(count_pixels desktop.raw 1280 1130 0 150 720 'r + g + b > 0')" -eq 0 ] || fail "no bar right of the loader"
  [ "$(count_pixels desktop.raw 1280 170 0 940 720 'r + g + b > 30')" -gt 100000 ] || fail "no loader between the bars"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" "$work/show" >/dev/null
status=0
xvfb-run -a -s '-screen 0 1280x720x24' "$0" "$program" "$generator" --inside "$work/show" || status=$?
if [ -n "${VEXMONT_KEEP_SCREENS:-}" ]; then
  mkdir -p "$VEXMONT_KEEP_SCREENS"
  for raw in "$work"/show/*.raw; do
    ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -video_size 1280x720 -i "$raw" \
      "$VEXMONT_KEEP_SCREENS/$(basename "$raw" .raw).png" || true
  done
fi
exit $status
