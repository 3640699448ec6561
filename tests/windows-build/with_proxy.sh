#!/usr/bin/env bash
# Runs the Windows proxy test under Wine beside tests/windows-build/proxy_server.py: hands the
# test the server's port (VANDREL_TEST_PROXY_PORT), the Windows path of its request log
# (VANDREL_TEST_PROXY_LOG) and an IPv4 address of this machine that is not loopback
# (VANDREL_TEST_HOST_ADDRESS, empty when there is none).
#
# Usage: with_proxy.sh <run_under_wine.sh> <wine64> <work folder> <program.exe> [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$3
mkdir -p "$work"
scratch=$(mktemp -d "$work/proxy.XXXXXX")
python3 "$here/proxy_server.py" "$scratch/port" "$scratch/requests.log" &
proxy_pid=$!
trap 'kill "$proxy_pid" 2>/dev/null; wait "$proxy_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do
  [ -s "$scratch/port" ] && break
  sleep 0.1
done
[ -s "$scratch/port" ] || { echo "with_proxy: the proxy did not start" >&2; exit 1; }
touch "$scratch/requests.log"
VANDREL_TEST_PROXY_PORT=$(cat "$scratch/port")
VANDREL_TEST_PROXY_LOG="Z:${scratch//\//\\}\\requests.log"
VANDREL_TEST_HOST_ADDRESS=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -E '^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' | grep -v '^127\.' | head -n1 || true)
export VANDREL_TEST_PROXY_PORT VANDREL_TEST_PROXY_LOG VANDREL_TEST_HOST_ADDRESS
"$@"
