#!/usr/bin/env bash
# Every window of the client read through the accessibility bus, as a screen reader reads it:
# starts a session bus and the accessibility bus, the program that shows every window
# (accessible_windows) under Xvfb, and walk_accessible.py, which fails on any control a user acts
# on that has no name, and prints the grid's first row and the status panels.
# Usage: accessibility_test.sh <accessible_windows program>
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in dbus-run-session xvfb-run /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/setup installs it)"
    exit 77
  fi
done
# pyatspi is Debian's, for the system's Python.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIPPED: python3-pyatspi is missing (scripts/setup installs it)"; exit 77; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_RUNTIME_DIR=$home/run QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -m 700 "$XDG_RUNTIME_DIR"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  program=$0 walker=$1 python=$2
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  console=$(mktemp)
  "$program" >"$console" 2>/dev/null &
  pid=$!
  # The program is waited for: it stops the development service it started before it ends.
  trap "kill $pid $launcher 2>/dev/null; wait $pid 2>/dev/null; rm -f $console" EXIT
  # However long a slow or sanitized build takes to show them, as long as it runs (CTest ends a
  # program that never does).
  until grep -q "^ready" "$console"; do
    kill -0 $pid 2>/dev/null || { echo "the program ended before its windows were shown"; exit 1; }
    sleep 0.1
  done
  "$python" "$walker" "$pid" --rows || exit
  # The accessibility bus going away while the windows are open does not end the program.
  pkill -P $launcher; kill $launcher; pkill -x at-spi2-registr
  sleep 1
  kill -0 $pid 2>/dev/null || { echo "the program ended when the accessibility bus went away"; exit 1; }
' "$program" "$here/walk_accessible.py" "$python" >"$home/report" 2>&1 &
# The buses the session starts may outlive it holding its output: the report is read from a
# file, and whatever the session left is ended with it.
session=$!
status=0
wait "$session" || status=$?
grep -v "Failed to set fd limit" "$home/report" || true
pkill -f "$XDG_RUNTIME_DIR" 2>/dev/null || true
[ "$status" -eq 0 ] || exit "$status"
# The grid's first row and the status panels were read through the tree.
grep -q "table first row: 渝W45974 | " "$home/report" || { echo "the grid's first row was not read"; exit 1; }
grep -q "status bar: 登记:30 | 注册:20 | " "$home/report" || { echo "the status panels were not read"; exit 1; }
# Windows are named by the title shown in their title bar, where it differs from the caption.
for title in "网上车库" "开通定位"; do
  grep -q "^window \"[^\"]*$title\"" "$home/report" || { echo "no window named \"…$title\""; exit 1; }
done
