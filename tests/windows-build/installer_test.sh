#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix: refused on Windows 7; on Windows 10 a silent
# install into Program Files\Vandrel, the Start-menu entry and the "Apps & features" entry with
# its version and publisher, the installed client's start check, then a silent uninstall that
# removes the program's files and its entry and leaves config.ini (in the Windows directory)
# and the log files alone.
# Usage: installer_test.sh <wine64> <work folder> <vandrel-setup.exe> <version>
set -euo pipefail
wine=$1 work=$2 setup=$3 version=$4
# shellcheck source=../windows-native/wine_prefix.sh
. "$(dirname "$0")/../windows-native/wine_prefix.sh"
new_wine_prefix "$wine" "$work"
"$wine" wineboot --init >/dev/null 2>&1

failures=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvaneVandrel'
registry_value() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name {print $3}'; }

program="$prefix/drive_c/Program Files/Vandrel"
start_menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KorvaneVandrel.lnk"
# What belongs to the user: the settings file in the Windows directory and a log file.
printf '[KORVANE]\r\nuser=demo\r\n' >"$prefix/drive_c/windows/config.ini"
printf 'a line\r\n' >"$prefix/drive_c/2026-12-13.log"

windows_version() { "$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d "$1" /f >/dev/null 2>&1; }

# Windows 7 is refused: nothing is installed.
windows_version win7
status=0
"$wine" "$setup" /S || status=$?
"$wineserver" -w
check "Windows 7 is refused (exit code $status)" test "$status" -ne 0
check "nothing is installed on Windows 7" test ! -e "$program"

windows_version win10
status=0
"$wine" "$setup" /S || status=$?
"$wineserver" -w
check "the installer ends with exit code 0 (it gave $status)" test "$status" -eq 0
check "the executable is installed" test -f "$program/vandrel.exe"
check "the platform plugin is installed" test -f "$program/platforms/qwindows.dll"
check "the uninstaller is installed" test -f "$program/uninstall.exe"
check "the Start-menu entry" test -f "$start_menu"
check "the entry's version is $version" test "$(registry_value DisplayVersion)" = "$version"
check "the entry's publisher" test "$(registry_value Publisher)" = "Korvane"
check "the entry's uninstaller" test -n "$(registry_value UninstallString)"
check "the installed client passes its start check" \
  env QT_QPA_PLATFORM=offscreen "$wine" "$program/vandrel.exe" --check-start

"$wine" "$program/uninstall.exe" /S || true
"$wineserver" -w
sleep 2  # the uninstaller finishes from a copy of itself in the temporary folder
check "the program's files are gone" test ! -e "$program/vandrel.exe"
check "the program's folder is gone" test ! -e "$program"
check "the Start-menu entry is gone" test ! -e "$start_menu"
check "the Apps & features entry is gone" test -z "$(registry_value DisplayVersion)"
check "config.ini is left" test -f "$prefix/drive_c/windows/config.ini"
check "the log file is left" test -f "$prefix/drive_c/2026-12-13.log"
[ "$failures" -eq 0 ]
