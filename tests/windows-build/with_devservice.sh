#!/usr/bin/env bash
# Runs a Windows test that calls the development service: starts the Linux development service
# (VANDREL_LINUX_DEVSERVICE, set by scripts/test --windows) on a free loopback port, hands its
# address to the test as VANDREL_TEST_SERVICE_URL and runs the test under Wine. Without the
# service the test is skipped (exit code 77), saying why.
#
# With --publish, the service also serves an update: RELEASE, the installer of a newer version,
# is published with scripts/sign-update as vandrel-setup.exe, version 5.2.2.0, and the test is
# told the Windows paths of the published file (VANDREL_TEST_PUBLISHED) and of SETUP, the
# installer of this version (VANDREL_TEST_SETUP).
#
# Usage: with_devservice.sh [--publish RELEASE SETUP] <run_under_wine.sh> <wine64> <work folder>
#                           <program.exe> [arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
release= setup=
if [ "${1:-}" = --publish ]; then
  release=$2 setup=$3
  shift 3
fi
service=${VANDREL_LINUX_DEVSERVICE:-}
if [ -z "$service" ] || [ ! -x "$service" ]; then
  echo "SKIPPED: VANDREL_LINUX_DEVSERVICE does not name the Linux development service (scripts/test --windows sets it)"
  exit 77
fi
work=$3
mkdir -p "$work"
scratch=$(mktemp -d "$work/devservice.XXXXXX")
windows_path() { echo "Z:${1//\//\\}"; }

options=(--port 0 --db :memory: --seed demo)
if [ -n "$release" ]; then
  mkdir -p "$scratch/update"
  "$root/scripts/sign-update" publish --dir "$scratch/update" --name vandrel-setup.exe --version 5.2.2.0 \
    --notes v5.2.2.0 --notes "" --notes "1.其他常规功能优化及问题修复" "$release" >/dev/null
  options+=(--update-dir "$scratch/update")
  VANDREL_TEST_PUBLISHED=$(windows_path "$scratch/update/vandrel-setup.exe")
  VANDREL_TEST_SETUP=$(windows_path "$setup")
  export VANDREL_TEST_PUBLISHED VANDREL_TEST_SETUP
fi

"$service" "${options[@]}" >"$scratch/console" 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
# The service prints its port on its first line.
port=
for _ in $(seq 100); do
  port=$(head -n1 "$scratch/console" | tr -dc 0-9)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the development service did not print its port:"; cat "$scratch/console"; exit 1; }
export VANDREL_TEST_SERVICE_URL=http://127.0.0.1:$port
"$@"
