#!/usr/bin/env bash
# The installer under Wine, as an office PC runs it: in a fresh prefix of a user who is not root
# (made here when the test runs as root; Wine refuses nothing to root), with the Windows folder
# and Program Files read-only, as they are for a user without administrator rights.
#
#   - Windows 7 is refused.
#   - Per user (the default): into %LOCALAPPDATA%\Programs\Vandrel, the Start-menu entry, the
#     user's "Apps & features" entry (name, version, publisher, size, quiet uninstall), the
#     installed client's start check; nothing in Program Files.
#   - An upgrade from an older version installed with /D=C:\Apps\Vandrel goes into that folder
#     again (no second copy) and its entry shows the new version; the user's settings stay.
#   - Installing and uninstalling while the client runs: the client is asked to end and the
#     files are replaced; a client that does not end makes a silent run fail (exit code 5)
#     instead of reporting success over files it could not replace.
#   - Uninstalling removes the files, the entry, the Start-menu entry, the Run value and the
#     desktop link, and leaves config.ini and the logs.
#   - /ALLUSERS (Program Files made writable, as for an administrator): into Program Files, the
#     machine's entry, the quiet uninstall per machine.
# Usage: installer_test.sh <wine64> <work folder> <vandrel-setup.exe> <version> <older setup>
#                          <older version>
set -euo pipefail
wine=$1 work=$2 setup=$3 version=$4 older_setup=$5 older_version=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../windows-native/wine_as_user.sh
. "$here/../windows-native/wine_as_user.sh"
new_user_wine_prefix "$wine" "$work"
start_display
as_user "$wine" wineboot --init >/dev/null 2>&1
as_user "$wineserver" -w

failures=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvaneVandrel'
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvaneVandrel'
registry_value() {  # registry_value <key> <name>
  as_user "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name {sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print}'
}
# Wine returns when the program ends, with its exit code.
run_setup() {  # run_setup <setup> <arguments...>; the exit code in $status
  status=0
  as_user "$wine" "$@" || status=$?
}
# The uninstaller goes on from a copy of itself in the temporary folder and its first process
# ends at once: the folder is watched until it is gone or a minute has passed.
uninstall() {  # uninstall <folder (Unix)> <arguments...>
  local folder=$1 waited=0
  shift
  as_user "$wine" "$folder/uninstall.exe" "$@" || true
  while [ -e "$folder/uninstall.exe" ] && [ $waited -lt 60 ]; do sleep 1; waited=$((waited + 1)); done
  sleep 1
}
# The uninstaller's exit code: run in place (_?=), it does not copy itself and cannot remove
# itself.
uninstall_in_place() {  # uninstall_in_place <folder (Unix)> <folder (Windows)> <arguments...>
  local folder=$1 windows_folder=$2
  shift 2
  status=0
  as_user "$wine" "$folder/uninstall.exe" "$@" "_?=$windows_folder" || status=$?
}
# Starts the installed client on the test's display, in the background, and waits until
# its process holds the executable; $client is the Wine process of vandrel.exe, $client_job the
# background job that started it.
start_client() {  # start_client <folder (Unix)>
  as_user "$wine" "$1/vandrel.exe" >/dev/null 2>&1 &
  client_job=$!
  client=
  local waited=0
  while [ -z "$client" ] && [ $waited -lt 30 ]; do
    sleep 1
    waited=$((waited + 1))
    client=$(pgrep -n -u "$user_name" -f 'Vandrel.vandrel\.exe' || true)
  done
  sleep 5  # the client makes its windows and its quit event
}
running() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
ended() {  # ended <pid>: within ten seconds
  local waited=0
  while running "$1" && [ $waited -lt 10 ]; do sleep 1; waited=$((waited + 1)); done
  ! running "$1"
}

drive=$prefix/drive_c
profile=$drive/users/$user_name
local_programs=$profile/AppData/Local/Programs/Vandrel
start_menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KorvaneVandrel.lnk"
settings=$profile/AppData/Roaming/KorvaneVandrel/config.ini
logs=$profile/AppData/Local/KorvaneVandrel
mkdir -p "$(dirname "$settings")" "$logs"
printf '[KORVANE]\r\nuser=demo\r\n' >"$settings"
printf 'a line\r\n' >"$logs/20261213.log"
chown -R "$user_name": "$profile"
# A user without administrator rights writes neither the Windows folder nor Program Files.
read_only "$drive/windows" "$drive/Program Files"

windows_version() { as_user "$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d "$1" /f >/dev/null 2>&1; }

windows_version win7
run_setup "$setup" /S
check "Windows 7 is refused (exit code $status)" test "$status" -ne 0
check "nothing is installed on Windows 7" test ! -e "$local_programs"
windows_version win10

echo "# per user"
run_setup "$setup" /S
check "the installer ends with exit code 0 (it gave $status)" test "$status" -eq 0
check "the executable is in the user's programs" test -f "$local_programs/vandrel.exe"
check "the platform plugin is installed" test -f "$local_programs/platforms/qwindows.dll"
check "the uninstaller is installed" test -f "$local_programs/uninstall.exe"
check "nothing in Program Files" test ! -e "$drive/Program Files/Vandrel"
check "the user's Start-menu entry" test -f "$start_menu"
check "the entry's name" test "$(registry_value "$user_key" DisplayName)" = "KorvaneVandrel"
check "the entry's version is $version" test "$(registry_value "$user_key" DisplayVersion)" = "$version"
check "the entry's publisher" test "$(registry_value "$user_key" Publisher)" = "Korvane"
check "the entry's size" test -n "$(registry_value "$user_key" EstimatedSize)"
check "the entry's quiet uninstall" \
  test "$(registry_value "$user_key" QuietUninstallString)" = '"C:\users\'"$user_name"'\AppData\Local\Programs\Vandrel\uninstall.exe" /S'
check "no entry of the machine" test -z "$(registry_value "$machine_key" DisplayVersion)"
check "the installed client passes its start check" \
  as_user env QT_QPA_PLATFORM=offscreen "$wine" "$local_programs/vandrel.exe" --check-start

echo "# installing again while the client runs"
start_client "$local_programs"
check "the client runs" running "$client"
before=$(stat -c %Z "$local_programs/vandrel.exe")
sleep 1
run_setup "$setup" /S
check "the installer asked the client to end and succeeded (exit code $status)" test "$status" -eq 0
check "the client has ended" ended "$client"
check "the executable was replaced" test "$(stat -c %Z "$local_programs/vandrel.exe")" -gt "$before"

echo "# uninstalling while the client runs"
start_client "$local_programs"
as_user "$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v VandrelClient /t REG_SZ \
  /d 'C:\users\'"$user_name"'\AppData\Local\Programs\Vandrel\vandrel.exe' /f >/dev/null 2>&1
desktop_link="$profile/Desktop/KorvaneVandrel - 传统版.lnk"
check "the client made its desktop link" test -f "$desktop_link"
uninstall "$local_programs" /S
check "the client has ended" ended "$client"
check "the program's files are gone" test ! -e "$local_programs/vandrel.exe"
check "the program's folder is gone" test ! -e "$local_programs"
check "the Start-menu entry is gone" test ! -e "$start_menu"
check "the desktop link is gone" test ! -e "$desktop_link"
check "the Run value is gone" test -z "$(registry_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' VandrelClient)"
check "the Apps & features entry is gone" test -z "$(registry_value "$user_key" DisplayVersion)"
check "config.ini is left" test -f "$settings"
check "the log file is left" test -f "$logs/20261213.log"

echo "# an upgrade goes where the older version was installed"
apps=$drive/Apps/Vandrel
mkdir -p "$drive/Apps" && chown "$user_name": "$drive/Apps"
run_setup "$older_setup" /S '/D=C:\Apps\Vandrel'
check "the older version is in C:\\Apps\\Vandrel (exit code $status)" test -f "$apps/vandrel.exe"
check "its entry shows $older_version" test "$(registry_value "$user_key" DisplayVersion)" = "$older_version"
run_setup "$setup" /S
check "the upgrade ends with exit code 0 (it gave $status)" test "$status" -eq 0
check "the upgrade went into C:\\Apps\\Vandrel" test "$(registry_value "$user_key" InstallLocation)" = 'C:\Apps\Vandrel'
check "no second copy in the user's programs" test ! -e "$local_programs"
check "the entry shows $version" test "$(registry_value "$user_key" DisplayVersion)" = "$version"
check "the user's settings stay" grep -q 'user=demo' "$settings"

echo "# a client that does not end"
start_client "$apps"
# A client that does not answer: its process is stopped.
kill -STOP "$client"
before=$(stat -c %Z "$apps/vandrel.exe")
run_setup "$setup" /S
check "a silent install fails with exit code 5 (it gave $status)" test "$status" -eq 5
check "the executable was not touched" test "$(stat -c %Z "$apps/vandrel.exe")" -eq "$before"
uninstall_in_place "$apps" 'C:\Apps\Vandrel' /S
check "a silent uninstall fails with exit code 5 (it gave $status)" test "$status" -eq 5
check "the files stay" test -f "$apps/vandrel.exe"
check "the entry stays" test -n "$(registry_value "$user_key" DisplayVersion)"
kill -CONT "$client"
# runuser, between the job and the client, stopped itself with its child: without a CONT of its
# own it would never reap the client nor end, and outlive the test.
pkill -CONT -P "$client_job" 2>/dev/null || true
kill "$client"
ended "$client" || true
uninstall "$apps" /S
check "uninstalled once the client ended" test ! -e "$apps/vandrel.exe"

echo "# per machine (/ALLUSERS), as an administrator may"
chmod u+w "$drive/Program Files"
program="$drive/Program Files/Vandrel"
run_setup "$setup" /S /ALLUSERS
check "the per-machine install ends with exit code 0 (it gave $status)" test "$status" -eq 0
check "the executable is in Program Files" test -f "$program/vandrel.exe"
check "the machine's entry shows $version" test "$(registry_value "$machine_key" DisplayVersion)" = "$version"
check "the machine's quiet uninstall" \
  test "$(registry_value "$machine_key" QuietUninstallString)" = '"C:\Program Files\Vandrel\uninstall.exe" /ALLUSERS /S'
check "the Start-menu entry for all users" \
  test -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/KorvaneVandrel.lnk"
uninstall "$program" /ALLUSERS /S
check "the per-machine files are gone" test ! -e "$program"
check "the machine's entry is gone" test -z "$(registry_value "$machine_key" DisplayVersion)"
[ "$failures" -eq 0 ]
