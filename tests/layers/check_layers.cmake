# Reads every #include of app/ and fails on one that goes against the order of the layers
# (docs/layers.md):
#   core < shared < auth < dealership < vehicles < orders < support < appointments, chat, notifications, onboarding
# - app/core and app/l10n include no feature;
# - a feature includes only features below it, and of them only domain/, data/, presentation/controllers/
#   and presentation/widgets/ (never their screens); the four top features include none of each other;
# - app/root and the files at the top of app/ (where the app is assembled) may include everything;
# - nothing but the assembly includes app/root.
# A feature folder missing from the order is reported too, so a new feature is given its place.
#
#   cmake -DAPP_DIR=<source>/app [-DREPORT_ONLY=ON] -P check_layers.cmake
# REPORT_ONLY lists the arrows and succeeds.

if(NOT APP_DIR)
  message(FATAL_ERROR "check_layers: pass -DAPP_DIR=<the app source folder>")
endif()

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
    set(fault "the core includes no feature")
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
        set(fault "only a lower feature's domain, data, controllers and widgets may be included")
      endif()
    endif()
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${APP_DIR}" "${APP_DIR}/*.h" "${APP_DIR}/*.cpp")
set(faults "")
set(count 0)
foreach(relative IN LISTS sources)
  place_of("${relative}" from)
  if(from STREQUAL "root")
    continue()
  endif()
  file(STRINGS "${APP_DIR}/${relative}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(features|root)/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${line}")
    if(target MATCHES "^root/")
      set(fault "only the assembly includes app/root")
    else()
      string(REGEX REPLACE "^features/([^/]+)/(.*)$" "\\1" feature "${target}")
      string(REGEX REPLACE "^features/([^/]+)/(.*)$" "\\2" part "${target}")
      arrow_fault("${from}" "${feature}" "${part}" fault)
    endif()
    if(fault)
      string(APPEND faults "  app/${relative} includes ${target}: ${fault}\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH sources files)
if(count EQUAL 0)
  message(STATUS "check_layers: ${files} files, every include follows the order of the layers")
elseif(REPORT_ONLY)
  message(STATUS "check_layers: ${count} includes against the order of the layers (reported only):\n${faults}")
else()
  message(FATAL_ERROR "check_layers: ${count} includes against the order of the layers (docs/layers.md):\n${faults}")
endif()
