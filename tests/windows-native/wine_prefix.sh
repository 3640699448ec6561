# Sourced by the scripts that run Windows programs under Wine: new_wine_prefix <wine64> <work
# folder> makes a fresh prefix below the work folder (removed, its wineserver stopped, when the
# script exits) and exports what every run wants: the prefix, no display, no debug output, no
# Mono or Gecko installer offers while the prefix is made, and no debugger for a crash: with
# Wine's debugger a crashed program ends with exit code 0, without it with a failure code.
new_wine_prefix() {
  local wine=$1 work=$2
  mkdir -p "$work"
  prefix=$(mktemp -d "$work/prefix.XXXXXX")
  wineserver=$(dirname "$wine")/wineserver
  trap 'WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
  unset DISPLAY WAYLAND_DISPLAY
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
}
