#!/usr/bin/env bash
# Runs a Windows test executable under Wine in a prefix of its own, made for this run below
# <work folder> and removed afterwards. No display is used: the prefix is made without one.
# Wine runs in a Chinese locale, so that code page 936 is the ANSI code page as on a Chinese
# Windows; the locale is compiled once into <work folder>/locale (glibc finds it through
# LOCPATH), and being UTF-8 it lets Wine keep Chinese file names on the Linux side.
# Usage: run_under_wine.sh <wine64> <work folder> <program.exe> [arguments...]
set -euo pipefail
wine=$1 work=$2 program=$3
shift 3
mkdir -p "$work"

locales=$work/locale
if [ ! -d "$locales/zh_CN.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8.new"
  mv "$locales/zh_CN.UTF-8.new" "$locales/zh_CN.UTF-8"
fi

# shellcheck source=wine_prefix.sh
. "$(dirname "$0")/wine_prefix.sh"
new_wine_prefix "$wine" "$work"
unset LANG LANGUAGE LC_ALL
in_locale=(env LOCPATH="$locales" LC_ALL=zh_CN.UTF-8)
"${in_locale[@]}" "$wine" wineboot --init >/dev/null 2>&1
"${in_locale[@]}" "$wine" "$program" "$@"
