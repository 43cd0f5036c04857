# Shared build settings for the project's own targets.

if(VELMORANT_FUZZ)
  # Coverage for libFuzzer in every library the harnesses link; the harnesses add the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VELMORANT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # clang's "undefined" also checks calls through function pointers, a check GCC does not have, and
  # clang 14 cannot emit it around a coroutine ("Cannot represent a difference across sections").
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fno-sanitize=function)
  endif()
endif()
# ThreadSanitizer cannot share a program with AddressSanitizer (scripts/test-thread builds it apart).
option(VELMORANT_SANITIZE_THREAD "Build everything with ThreadSanitizer (scripts/test-thread)" OFF)
if(VELMORANT_SANITIZE_THREAD)
  if(VELMORANT_SANITIZE OR VELMORANT_FUZZ)
    message(FATAL_ERROR "VELMORANT_SANITIZE_THREAD excludes VELMORANT_SANITIZE and VELMORANT_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The test build links the service and its store once, as shared libraries: statically, each of
# the hundred-odd test programs carried its own sanitized copy with full debug information (a third
# of a gigabyte apiece). Programs that people run keep them static.
if(VELMORANT_TESTS)
  set(VELMORANT_SERVICE_LIBRARY_KIND SHARED)
  # Line tables only, compressed in the linked files: a sanitizer report still names functions,
  # files and lines, while compiling emits a fraction of the debug information and the linked
  # programs take a fraction of the disk.
  add_compile_options(-g1)
  add_link_options(-gz)
else()
  set(VELMORANT_SERVICE_LIBRARY_KIND STATIC)
endif()

# lld links a sanitized debug program in about a fifth of the default linker's time, and a test build
# links some 150 of them.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELMORANT_HAVE_LLD)
if(VELMORANT_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# A library compiled in batches (VELMORANT_UNITY_BUILD). Units in one batch share a translation
# unit, so helpers in their anonymous namespaces need distinct names.
function(velmorant_batched target)
  if(VELMORANT_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC warns about a type with linkage holding one from an anonymous namespace (a coroutine's
    # frame, say) unless it sits in the main file, which a batch's units no longer are.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Warnings for our own code only (Qt and other packages are system headers).
# scripts/test turns it on, so a warning fails the build CI runs.
option(VELMORANT_WARNINGS_AS_ERRORS "Fail the build on any compiler warning" OFF)

function(velmorant_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${VELMORANT_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

# Adds QML files to the app's one QML module. Each file is reachable by its bare name
# (qrc:/Velmorant/<Name>.qml), wherever it sits in the source tree.
function(velmorant_qml)
  foreach(file IN LISTS ARGN)
    get_filename_component(name "${file}" NAME)
    set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
  endforeach()
  qt_target_qml_sources(app QML_FILES ${ARGN})
endfunction()
