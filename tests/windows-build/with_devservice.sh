#!/usr/bin/env bash
# Runs a Windows test that calls the development service: starts the Linux development service
# (VANDREL_LINUX_DEVSERVICE, set by scripts/test --windows) on a free loopback port, hands its
# address to the test as VANDREL_TEST_SERVICE_URL and runs the test under Wine. Without the
# service the test is skipped (exit code 77), saying why.
# Usage: with_devservice.sh <run_under_wine.sh> <wine64> <work folder> <program.exe> [arguments...]
set -euo pipefail
service=${VANDREL_LINUX_DEVSERVICE:-}
if [ -z "$service" ] || [ ! -x "$service" ]; then
  echo "SKIPPED: VANDREL_LINUX_DEVSERVICE does not name the Linux development service (scripts/test --windows sets it)"
  exit 77
fi
work=$3
mkdir -p "$work"
console=$(mktemp "$work/devservice.XXXXXX")
"$service" --port 0 --db :memory: --seed demo >"$console" 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; rm -f "$console"' EXIT
# The service prints its port on its first line.
port=
for _ in $(seq 100); do
  port=$(head -n1 "$console" | tr -dc 0-9)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the development service did not print its port:"; cat "$console"; exit 1; }
export VANDREL_TEST_SERVICE_URL=http://127.0.0.1:$port
"$@"
