# Sourced by the scripts that run Windows programs under Wine as an office PC's user would: a
# user who is not root, for whom Wine honours the Unix modes of the prefix (as root nothing is
# refused). new_user_wine_prefix <wine64> <work folder> makes a fresh prefix owned by that user
# (removed, its wineserver stopped, when the script exits) and sets:
#   prefix, wineserver, user_name   the prefix's folder, Wine's server, the Windows user's name
#   as_user <command...>            runs a command as that user with the prefix's environment
#   read_only <folder...>           makes folders of the prefix unwritable for that user
# Run as root, the user is "vandrel-wine", made once with useradd; run as another user, it is
# that user.
new_user_wine_prefix() {
  local wine=$1 work=$2
  mkdir -p "$work"
  wineserver=$(dirname "$wine")/wineserver
  if [ "$(id -u)" -eq 0 ]; then
    user_name=vandrel-wine
    id "$user_name" >/dev/null 2>&1 || useradd -m -s /bin/bash "$user_name"
    user_home=$(getent passwd "$user_name" | cut -d: -f6)
  else
    user_name=$(id -un)
    user_home=$HOME
  fi
  # Below /tmp: the work folder may lie where that user cannot reach.
  prefix=$(mktemp -d /tmp/vandrel-wine-prefix.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown "$user_name": "$prefix"
  trap 'as_user "$wineserver" -k >/dev/null 2>&1 || true; chmod -R u+w "$prefix" 2>/dev/null; rm -rf "$prefix"' EXIT
  unset DISPLAY WAYLAND_DISPLAY
}

as_user() {
  local environment=(HOME="$user_home" WINEPREFIX="$prefix" WINEDEBUG=-all
                     WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" DISPLAY="${DISPLAY:-}")
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$user_name" -- env "${environment[@]}" "$@"
  else
    env "${environment[@]}" "$@"
  fi
}

read_only() { chmod a-w "$@"; }

# A display for the client's windows: without one Wine has no window driver, and the client's
# event loop, which a hidden window of the toolkit wakes, does not run its timers and requests.
# Starts Xvfb on a free display number (open to the prefix's user) and exports DISPLAY; the X
# server ends when the script exits.
start_display() {
  local number
  for number in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 1366x768x24 -ac -nolisten tcp >/dev/null 2>&1 &
    display_pid=$!
    local waited=0
    while [ ! -e "/tmp/.X11-unix/X$number" ] && [ $waited -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
    export DISPLAY=":$number"
    trap 'as_user "$wineserver" -k >/dev/null 2>&1 || true; kill "$display_pid" 2>/dev/null; chmod -R u+w "$prefix" 2>/dev/null; rm -rf "$prefix"' EXIT
    return
  done
}
