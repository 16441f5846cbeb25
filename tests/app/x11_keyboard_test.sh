#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A real X server without a window manager: the program's window must take
# the keyboard itself, so that Escape typed on the server ends the show.
# Usage: x11_keyboard_test.sh VEXMONT DEMOGEN
# (the script runs itself again inside xvfb-run with --inside SHOW_DIR)
set -euo pipefail
program=$1
generator=$2

if [ "${3:-}" = "--inside" ]; then
  show=$4
  "$program" -C "$show" --windowed --silent --mode 320x240 >"$show/out.txt" 2>&1 &
  pid=$!
  if ! timeout 60 xdotool search --sync --onlyvisible --name '^Vexmont' >/dev/null; then
    kill "$pid" 2>/dev/null || true
    echo "the window never appeared"
    exit 1
  fi
  # The show loads before its first frame; keys typed meanwhile wait in the queue.
  sleep 1
  # With no window manager the keyboard follows the pointer unless a window
  # takes it; the pointer goes where the window is not.
  xdotool mousemove 1000 740
  sleep 0.2
  xdotool key Escape
  for _ in $(seq 1 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      exit $?
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  echo "Escape did not reach the window: still running after 60 s"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" "$work/show" >/dev/null
status=0
xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$program" "$generator" --inside "$work/show" || status=$?
if [ $status -ne 0 ]; then
  cat "$work/show/out.txt" 2>/dev/null || true
  exit $status
fi
grep -q 'Program finished normaly !' "$work/show/program.log" || { echo "no normal end in program.log"; exit 1; }
