#!/usr/bin/env bash
# The resources of the built vandrel.exe, read back from the file: the window icon under the
# name the toolkit looks for (IDI_ICON1), the manifest (asInvoker, Windows 10 and 11, long
# paths, per-monitor DPI awareness v2, common controls 6) and a complete version block.
# Usage: resources_test.sh <vandrel.exe> <version>
set -euo pipefail
exe=$1 version=$2
failures=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
ascii=$(strings -a "$exe")
wide=$(strings -a -el "$exe")
has() { grep -q -F -- "$2" <<<"$1"; }
check "the icon is named IDI_ICON1" has "$wide" "IDI_ICON1"
check "the manifest runs as the invoker" has "$ascii" 'requestedExecutionLevel level="asInvoker"'
check "the manifest names Windows 10 and 11" has "$ascii" '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'
check "the manifest is long-path aware" has "$ascii" '>true</longPathAware>'
check "the manifest sets per-monitor v2" has "$ascii" '>PerMonitorV2</dpiAwareness>'
check "the manifest asks for common controls 6" has "$ascii" 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
check "the manifest's version is $version" has "$ascii" "name=\"Korvane.Vandrel\" version=\"$version\""
for key in CompanyName FileDescription FileVersion InternalName LegalCopyright OriginalFilename ProductName ProductVersion; do
  check "the version block has $key" has "$wide" "$key"
done
check "the file version is $version" has "$wide" "$version"
[ "$failures" -eq 0 ]
