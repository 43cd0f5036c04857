# Reads every #include of app/, and every QML component a QML file of app/ uses, and fails on one
# that goes against the order of the layers (docs/layers.md):
#   core < shared < auth < dealership < vehicles < orders < support < appointments, chat, notifications, onboarding
# - app/core and app/l10n include no feature;
# - a feature includes only features below it, and of them only domain/, data/, presentation/controllers/
#   and presentation/widgets/ (never their screens); the four top features include none of each other;
# - app/root and the files at the top of app/ (where the app is assembled) may include everything;
# - nothing but the assembly includes app/root.
# A QML component is known by its file's name, a C++ one by its QML_ELEMENT, QML_NAMED_ELEMENT or
# QML_SINGLETON class; a QML file uses one when it names it before "{" or ".".
# A feature folder missing from the order is reported too, so a new feature is given its place.
#
#   cmake -DAPP_DIR=<source>/app [-DREPORT_ONLY=ON] -P check_layers.cmake
# REPORT_ONLY lists the arrows and succeeds.

cmake_minimum_required(VERSION 3.25)

if(NOT APP_DIR)
  message(FATAL_ERROR "check_layers: pass -DAPP_DIR=<the app source folder>")
endif()
# A relative folder is read from where the command runs: globbing leaves it relative otherwise and
# finds nothing.
get_filename_component(APP_DIR "${APP_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")

# Rank of each feature; a feature may include a feature of a lower rank only. The top features share
# one rank, so none of them includes another.
set(rank_shared 1)
set(rank_auth 2)
set(rank_dealership 3)
set(rank_vehicles 4)
set(rank_orders 5)
set(rank_support 6)
set(rank_appointments 7)
set(rank_chat 7)
set(rank_notifications 7)
set(rank_onboarding 7)

# The parts of a lower feature another feature may include.
set(open_parts "domain/" "data/" "presentation/controllers/" "presentation/widgets/")

# The place of a file (relative to app/): root, core (app/core, app/l10n) or the feature's folder name.
function(place_of relative out)
  if(relative MATCHES "^root/" OR NOT relative MATCHES "/")
    set(${out} "root" PARENT_SCOPE)
  elseif(relative MATCHES "^features/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "core" PARENT_SCOPE)
  endif()
endfunction()

# Why `from` may not include `target` (features/<feature>/<part>), or "" when it may.
function(arrow_fault from feature part out)
  set(fault "")
  if(from STREQUAL "core")
    set(fault "the core uses no feature")
  elseif(NOT DEFINED rank_${feature})
    set(fault "the feature '${feature}' has no place in the order of the layers")
  elseif(NOT DEFINED rank_${from})
    set(fault "the feature '${from}' has no place in the order of the layers")
  elseif(NOT feature STREQUAL from)
    if(NOT rank_${feature} LESS rank_${from})
      set(fault "'${feature}' is not below '${from}'")
    else()
      set(open FALSE)
      foreach(prefix IN LISTS open_parts)
        string(FIND "${part}" "${prefix}" at)
        if(at EQUAL 0)
          set(open TRUE)
        endif()
      endforeach()
      if(NOT open)
        set(fault "of a lower feature only its domain, data, controllers and widgets may be used")
      endif()
    endif()
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

set(faults "")
set(count 0)
# Adds the fault, if any, of `user` (relative to app/) using `target` (features/<feature>/<part> or root/…).
macro(judge user from target)
  if("${target}" MATCHES "^root/")
    set(fault "only the assembly uses app/root")
  elseif("${target}" MATCHES "^features/([^/]+)/(.*)$")
    arrow_fault("${from}" "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" fault)
  else()
    set(fault "")
  endif()
  if(fault)
    string(APPEND faults "  app/${user} uses ${target}: ${fault}\n")
    math(EXPR count "${count} + 1")
  endif()
endmacro()

file(GLOB_RECURSE sources RELATIVE "${APP_DIR}" "${APP_DIR}/*.h" "${APP_DIR}/*.cpp")
foreach(relative IN LISTS sources)
  place_of("${relative}" from)
  if(from STREQUAL "root")
    continue()
  endif()
  file(STRINGS "${APP_DIR}/${relative}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(features|root)/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${line}")
    judge("${relative}" "${from}" "${target}")
  endforeach()
endforeach()

# The QML components and where each is defined.
file(GLOB_RECURSE qml_files RELATIVE "${APP_DIR}" "${APP_DIR}/*.qml")
foreach(relative IN LISTS qml_files)
  get_filename_component(name "${relative}" NAME_WE)
  set(component_${name} "${relative}")
endforeach()
foreach(relative IN LISTS sources)
  if(NOT relative MATCHES "\\.h$")
    continue()
  endif()
  file(READ "${APP_DIR}/${relative}" text)
  if(NOT text MATCHES "QML_(ELEMENT|NAMED_ELEMENT|SINGLETON)")
    continue()
  endif()
  string(REPLACE ";" "`" text "${text}")  # a semicolon would split CMake's lists
  string(REGEX MATCHALL "class[ \t\r\n]+[A-Za-z0-9_]+[^`{]*{[^}]*QML_(ELEMENT|SINGLETON|NAMED_ELEMENT\\([A-Za-z0-9_]+\\))"
         classes "${text}")
  foreach(class IN LISTS classes)
    if(class MATCHES "QML_NAMED_ELEMENT\\(([A-Za-z0-9_]+)\\)")
      set(name "${CMAKE_MATCH_1}")
    else()
      string(REGEX REPLACE "^class[ \t\r\n]+([A-Za-z0-9_]+).*$" "\\1" name "${class}")
    endif()
    set(component_${name} "${relative}")
  endforeach()
endforeach()

foreach(relative IN LISTS qml_files)
  place_of("${relative}" from)
  if(from STREQUAL "root")
    continue()
  endif()
  file(READ "${APP_DIR}/${relative}" text)
  string(REPLACE ";" "`" text "${text}")
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_.\"])[A-Z][A-Za-z0-9_]*[ \t]*[{.]" uses "${text}")
  set(seen "")
  foreach(use IN LISTS uses)
    string(REGEX REPLACE "^[^A-Z]*([A-Za-z0-9_]+).*$" "\\1" name "${use}")
    if(NOT DEFINED component_${name} OR name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${name}")
    judge("${relative}" "${from}" "${component_${name}}")
  endforeach()
endforeach()

list(LENGTH sources files)
list(LENGTH qml_files qml_count)
math(EXPR files "${files} + ${qml_count}")
# A check that read nothing proves nothing.
if(files EQUAL 0)
  message(FATAL_ERROR "check_layers: no source file under ${APP_DIR}")
elseif(count EQUAL 0)
  message(STATUS "check_layers: ${files} files, every include and QML use follows the order of the layers")
elseif(REPORT_ONLY)
  message(STATUS "check_layers: ${count} arrows against the order of the layers (reported only):\n${faults}")
else()
  message(FATAL_ERROR "check_layers: ${count} arrows against the order of the layers (docs/layers.md):\n${faults}")
endif()
