# Reads a deployment file: the addresses of the service, its web portal and the update server,
# and the public key that releases on the update server are signed with. One "name=value" per
# line; blank lines and lines starting with "#" are ignored:
#
#   service=https://api.example.com
#   portal=https://www.example.com
#   update=https://update.example.com
#   update_key=<the 64 hex digits that scripts/sign-update keygen prints>
#
# vandrel_read_deployment(FILE RELEASE PREFIX) sets PREFIX_SERVICE, PREFIX_PORTAL, PREFIX_UPDATE
# and PREFIX_UPDATE_KEY in the caller's scope, or stops with a message naming the file and
# what is wrong with it. A release (RELEASE true) is also refused when it carries the
# development key, or an update address that is loopback or plain http: such a client would
# install whatever a local process or the network path serves it.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(VANDREL_DEVELOPMENT_UPDATE_KEY "0156ea71b53b376199a63c2177338997160193def1fa73291fb49c05993b773b")

# The host of an address "scheme://[user@]host[:port][/...]", lower case, brackets kept.
function(_vandrel_url_host url out)
  string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" rest "${url}")
  string(REGEX REPLACE "[/?#].*$" "" rest "${rest}")
  string(REGEX REPLACE "^.*@" "" rest "${rest}")
  if(rest MATCHES "^\\[")
    string(REGEX REPLACE "^(\\[[^]]*\\]).*$" "\\1" host "${rest}")
  else()
    string(REGEX REPLACE ":[0-9]*$" "" host "${rest}")
  endif()
  string(TOLOWER "${host}" host)
  set(${out} "${host}" PARENT_SCOPE)
endfunction()

function(_vandrel_is_loopback_host host out)
  set(loopback FALSE)
  if(host STREQUAL "localhost" OR host MATCHES "\\.localhost$" OR host MATCHES "^127\\."
     OR host STREQUAL "[::1]" OR host MATCHES "^\\[(0+:){1,7}0*1\\]$" OR host MATCHES "^0\\."
     OR host STREQUAL "0" OR host STREQUAL "[::]")
    set(loopback TRUE)
  endif()
  set(${out} ${loopback} PARENT_SCOPE)
endfunction()

function(vandrel_read_deployment file release prefix)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Deployment file ${file}: no such file")
  endif()
  file(STRINGS "${file}" lines ENCODING UTF-8)
  set(known service portal update update_key)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z_]+)[ \t]*=[ \t]*(.*)$")
      message(FATAL_ERROR "Deployment file ${file}: \"${line}\" is not a name=value line")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(NOT name IN_LIST known)
      message(FATAL_ERROR "Deployment file ${file}: unknown name \"${name}\" (known: service, portal, update, update_key)")
    endif()
    if(DEFINED value_${name})
      message(FATAL_ERROR "Deployment file ${file}: \"${name}\" is given twice")
    endif()
    set(value_${name} "${value}")
  endforeach()

  foreach(name IN LISTS known)
    if(NOT DEFINED value_${name} OR value_${name} STREQUAL "")
      message(FATAL_ERROR "Deployment file ${file}: \"${name}\" is missing")
    endif()
  endforeach()
  foreach(name service portal update)
    set(url "${value_${name}}")
    if(NOT url MATCHES "^https?://[^/?#\"\\\\ ]+(/[^?#\"\\\\ ]*)?$")
      message(FATAL_ERROR "Deployment file ${file}: the ${name} address \"${url}\" is not an http:// or https:// address")
    endif()
    string(REGEX REPLACE "/+$" "" url "${url}")
    set(value_${name} "${url}")
  endforeach()
  string(TOLOWER "${value_update_key}" key)
  if(NOT key MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "Deployment file ${file}: update_key holds other characters than hex digits")
  endif()
  string(LENGTH "${key}" key_length)
  if(NOT key_length EQUAL 64)
    message(FATAL_ERROR "Deployment file ${file}: update_key has ${key_length} hex digits, an Ed25519 public key has 64")
  endif()

  if(release)
    if(key STREQUAL VANDREL_DEVELOPMENT_UPDATE_KEY)
      message(FATAL_ERROR "Deployment file ${file}: a release cannot carry the development update key, whose private half is in the repository; make a key of your own with scripts/sign-update keygen (see the README)")
    endif()
    foreach(name service portal update)
      _vandrel_url_host("${value_${name}}" host)
      _vandrel_is_loopback_host("${host}" loopback)
      if(loopback)
        message(FATAL_ERROR "Deployment file ${file}: a release cannot use the loopback ${name} address ${value_${name}}")
      endif()
    endforeach()
    if(NOT value_update MATCHES "^https://")
      message(FATAL_ERROR "Deployment file ${file}: a release needs an https:// update address, not ${value_update}")
    endif()
  endif()

  set(${prefix}_SERVICE "${value_service}" PARENT_SCOPE)
  set(${prefix}_PORTAL "${value_portal}" PARENT_SCOPE)
  set(${prefix}_UPDATE "${value_update}" PARENT_SCOPE)
  set(${prefix}_UPDATE_KEY "${key}" PARENT_SCOPE)
endfunction()

# In script mode (cmake -DDEPLOYMENT_FILE=F [-DRELEASE=ON] -P Deployment.cmake) the file is
# checked and its values printed, one "name=value" per line.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vandrel_read_deployment("${DEPLOYMENT_FILE}" "${RELEASE}" D)
  message("service=${D_SERVICE}")
  message("portal=${D_PORTAL}")
  message("update=${D_UPDATE}")
  message("update_key=${D_UPDATE_KEY}")
endif()
