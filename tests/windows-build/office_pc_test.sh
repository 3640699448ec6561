#!/usr/bin/env bash
# The Windows client on an office PC, under Wine: a user who is not root (wine_as_user.sh), the
# Windows folder and Program Files read-only, the client installed silently per user. An older
# client left its settings in C:\windows\config.ini (automatic sign-in as the development
# service's demo account) and, in a second prefix, also in the VirtualStore copy that Windows
# kept for a 32-bit client. The client takes the newest over into the profile, signs in, shows
# the fleet window (whose usage-advice window writes its reminder dates ten seconds later),
# keeps the password protected and writes its log (the unreachable update server's line) under
# the local application data; nothing is written to C:\ or C:\windows, the older files stay.
# Run by with_devservice.sh, which starts the development service.
# Usage: office_pc_test.sh <wine64> <work folder> <vandrel-setup.exe>
set -euo pipefail
wine=$1 work=$2 setup=$3
service=${VANDREL_TEST_SERVICE_URL:?with_devservice.sh names the development service}
here=$(cd "$(dirname "$0")" && pwd)

failures=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
contains() { grep -q -a -F "$2" "$1" 2>/dev/null; }
lacks() { ! grep -q -a -F "$2" "$1" 2>/dev/null; }

# One office PC: a prefix, the older files, the installation, one start of the client.
# $1: also a VirtualStore copy of the older settings.
office_pc() {
  local with_virtual_store=$1
  # shellcheck source=../windows-native/wine_as_user.sh
  . "$here/../windows-native/wine_as_user.sh"
  new_user_wine_prefix "$wine" "$work"
  start_display
  as_user "$wine" wineboot --init >/dev/null 2>&1
  # A new prefix reports Windows 7, which the installer refuses.
  as_user "$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
  drive=$prefix/drive_c
  profile=$drive/users/$user_name
  older=$drive/windows/config.ini
  printf '[KORVANE]\r\nuser=demo\r\npassword=demo1234\r\nremember=1\r\nautologin=1\r\n[GRID]\r\nsortby=2\r\n' >"$older"
  virtual=$profile/AppData/Local/VirtualStore/windows/config.ini
  if [ "$with_virtual_store" = yes ]; then
    mkdir -p "$(dirname "$virtual")"
    printf '[KORVANE]\r\nuser=demo\r\npassword=demo1234\r\nremember=1\r\nautologin=1\r\n[GRID]\r\nsortby=3\r\n' >"$virtual"
    chown -R "$user_name": "$profile/AppData/Local/VirtualStore"
  fi
  read_only "$drive/windows" "$drive/Program Files" "$drive"
  as_user "$wine" "$setup" /S
  settings=$profile/AppData/Roaming/KorvaneVandrel/config.ini
  logs=$profile/AppData/Local/KorvaneVandrel
  program=$profile/AppData/Local/Programs/Vandrel/vandrel.exe
  check "installed per user without rights" test -f "$program"
  # The advice window comes ten seconds after the fleet window; the update check ten seconds
  # after the login window, against a port where nothing listens.
  as_user "$wine" "$program" --api-url "$service" --portal-url "$service" \
    --update-url http://127.0.0.1:9 >/dev/null 2>&1 &
  local waited=0
  while ! contains "$settings" "membershipnotify=" && [ $waited -lt 90 ]; do sleep 1; waited=$((waited + 1)); done
  sleep 2
}

echo "# an older C:\\windows\\config.ini"
office_pc no
check "config.ini is in the profile" test -f "$settings"
check "the older settings were taken over" contains "$settings" "sortby=2"
check "signed in and showed the fleet (the advice window's reminder dates)" contains "$settings" "membershipnotify="
check "the password is kept protected" contains "$settings" "password=dpapi:"
check "the password is not in the file as typed" lacks "$settings" "demo1234"
check "the older file is as it was" contains "$older" "password=demo1234"
check "the day's log is under the local application data" \
  bash -c "ls '$logs'/*.log >/dev/null 2>&1 && grep -q -a 'information file' '$logs'/*.log"
check "no log in C:\\" bash -c "! ls '$drive'/*.log >/dev/null 2>&1"
check "no settings lock in C:\\windows" test ! -e "$drive/windows/config.ini.lock"
as_user "$wineserver" -k >/dev/null 2>&1 || true
kill "$display_pid" 2>/dev/null || true
chmod -R u+w "$prefix"; rm -rf "$prefix"; trap - EXIT

echo "# a VirtualStore copy beside it"
office_pc yes
check "the VirtualStore copy was taken over" contains "$settings" "sortby=3"
check "signed in and showed the fleet" contains "$settings" "membershipnotify="
check "the VirtualStore copy is as it was" contains "$virtual" "password=demo1234"

# A second start while the client runs hands over to it and ends at once.
clients() { pgrep -u "$user_name" -f 'Vandrel.vandrel\.exe' | wc -l; }
running=$(clients)
second_ended=no
as_user "$wine" "$program" --api-url "$service" >/dev/null 2>&1 &
second=$!
for _ in $(seq 30); do
  if ! kill -0 "$second" 2>/dev/null; then second_ended=yes; break; fi
  sleep 1
done
second_code=$(wait "$second" 2>/dev/null; echo $?)
check "a second start ends within 30 s" test "$second_ended" = yes
check "a second start ends with exit code 0" test "$second_code" = 0
check "one client ran before the second start" test "$running" = 1
check "the running client runs on" test "$(clients)" = 1
[ "$failures" -eq 0 ]
