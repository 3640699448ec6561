#!/usr/bin/env bash
# The deployment file as the build reads it (cmake/Deployment.cmake in script mode): the values
# a good file gives, and every file a release must refuse, each with the message that says why.
#
#   deployment_file_test.sh SOURCE-DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
development_key=0156ea71b53b376199a63c2177338997160193def1fa73291fb49c05993b773b
company_key=9f2c4e6a8b0d1f3e5a7c9b1d3f5e7a9c0b2d4f6e8a1c3e5b7d9f0a2c4e6b8d0f
failures=0

# check NAME RELEASE EXPECTED-RC EXPECTED-TEXT FILE-LINES...
check() {
  local name=$1 release=$2 want_rc=$3 want_text=$4
  shift 4
  printf '%s\n' "$@" >"$work/deployment.ini"
  local output rc
  output=$(cmake -DDEPLOYMENT_FILE="$work/deployment.ini" -DRELEASE="$release" \
                 -P "$source_dir/cmake/Deployment.cmake" 2>&1)
  rc=$?
  output=$(tr '\n' ' ' <<<"$output" | tr -s ' ')
  if [ "$rc" -ne 0 ]; then rc=1; fi
  if [ "$rc" -ne "$want_rc" ] || ! grep -qF -- "$want_text" <<<"$output"; then
    echo "FAIL: $name: exit $rc (wanted $want_rc), output: $output"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

release_lines=("service=https://api.example.com" "portal=https://www.example.com/"
               "update=https://update.example.com" "update_key=$company_key")

check "the development file builds the development client" OFF 0 \
  "update_key=$development_key" \
  "$(cat "$source_dir/deployment/development.ini")"
check "a release with its own key and https addresses" ON 0 \
  "portal=https://www.example.com update=https://update.example.com update_key=$company_key" \
  "# a comment" "" "${release_lines[@]}"
check "upper-case key digits are read as the same key" ON 0 "update_key=$company_key" \
  "${release_lines[@]:0:3}" "update_key = ${company_key^^}"
check "a release with the development key" ON 1 "cannot carry the development update key" \
  "$(grep -v '^#' "$source_dir/deployment/development.ini" | sed 's/127.0.0.1:8610/update.example.com/; s/http:/https:/')"
check "a release updating from 127.0.0.1" ON 1 "loopback update address" \
  "${release_lines[@]:0:2}" "update=https://127.0.0.1:8443" "update_key=$company_key"
check "a release updating from localhost" ON 1 "loopback update address" \
  "${release_lines[@]:0:2}" "update=https://LOCALHOST/" "update_key=$company_key"
check "a release calling a loopback service" ON 1 "loopback service address" \
  "service=http://[::1]:8610" "${release_lines[@]:1}"
check "a release updating over plain http" ON 1 "needs an https:// update address" \
  "${release_lines[@]:0:2}" "update=http://update.example.com" "update_key=$company_key"
check "the development file is a development build only" ON 1 "development update key" \
  "$(cat "$source_dir/deployment/development.ini")"
check "a key one digit short" ON 1 "has 63 hex digits" \
  "${release_lines[@]:0:3}" "update_key=${company_key:1}"
check "a key with a letter past f" OFF 1 "other characters than hex digits" \
  "${release_lines[@]:0:3}" "update_key=g${company_key:1}"
check "a missing key" OFF 1 "\"update_key\" is missing" "${release_lines[@]:0:3}"
check "an unknown name" OFF 1 "unknown name \"updates\"" "${release_lines[@]}" "updates=x"
check "a name given twice" OFF 1 "\"portal\" is given twice" "${release_lines[@]}" "portal=https://b.example.com"
check "an address that is not http" OFF 1 "is not an http:// or https:// address" \
  "service=ftp://api.example.com" "${release_lines[@]:1}"
check "a line without =" OFF 1 "is not a name=value line" "${release_lines[@]}" "service"
rm -f "$work/deployment.ini"
output=$(cmake -DDEPLOYMENT_FILE="$work/none.ini" -DRELEASE=OFF -P "$source_dir/cmake/Deployment.cmake" 2>&1)
if [ $? -eq 0 ] || ! grep -qF "no such file" <<<"$output"; then
  echo "FAIL: a missing file: $output"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
