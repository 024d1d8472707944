# Shared build settings and the helpers every folder uses.

set(TAMSEL_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
if(TAMSEL_WERROR)
  list(APPEND TAMSEL_WARNINGS -Werror)
endif()

if(TAMSEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAMSEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAMSEL_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  # Undefined behaviour ends the run like a crash, so a finding fails the fuzz test.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# tamsel_fast_start(<program>): a program whose start-up time counts (the scene window, the
# launcher). The dynamic loader looks every symbol up in the libraries in the order they are
# needed; the C library and those that bind most of their own symbols at load (libepoxy binds
# thousands) are put first, so a lookup passes few libraries before finding its definition. The
# platform layer needs all of them anyway. The C++ runtime stays shared: Pango's shaper loads it
# too, and two copies of it in one process would each keep their own state.
function(tamsel_fast_start target)
  if(NOT TAMSEL_SANITIZE AND NOT TAMSEL_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--no-as-needed -l:libc.so.6 -lepoxy -lglib-2.0
                        -lgobject-2.0 -lfontconfig LINKER:--as-needed)
  endif()
endfunction()

# tamsel_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per layer folder; include paths are repository-relative ("rtl/text.h").
function(tamsel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TAMSEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tamsel_layer(<name> [DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE_DIRS ...]): the layer's library
# from every .cpp under the calling folder except those under EXCLUDE_DIRS (relative folders that
# build libraries of their own), so parallel work never edits the same list. Layers register in
# TAMSEL_ALL_LIBS, highest last, for programs that use everything.
function(tamsel_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  tamsel_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY TAMSEL_ALL_LIBS ${name})
endfunction()

# tamsel_layer_tests(<layer library> [DEPS ...]): tests/<layer>/*_test.cpp become one unit test
# program and *_x11_test.cpp one x11 test program; other .cpp files there (shared fixtures) go
# into both.
function(tamsel_layer_tests lib)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(unit "")
  set(x11 "")
  set(shared "")
  foreach(source IN LISTS all)
    if(source MATCHES "_x11_test\\.cpp$")
      list(APPEND x11 ${source})
    elseif(source MATCHES "_test\\.cpp$")
      list(APPEND unit ${source})
    else()
      list(APPEND shared ${source})
    endif()
  endforeach()
  string(REPLACE "tamsel_" "" short ${lib})
  if(unit)
    tamsel_test(${short}_tests LABEL unit SOURCES ${unit} ${shared} DEPS ${lib} ${ARG_DEPS})
  endif()
  if(x11)
    tamsel_test(${short}_x11_tests LABEL x11 SOURCES ${x11} ${shared} DEPS ${lib} ${ARG_DEPS})
  endif()
endfunction()

# tamsel_test(<name> LABEL unit|x11 SOURCES ... DEPS ...)
# Each test case runs in its own process with a private HOME, XDG folders and runtime folder
# (see tests/support/test_main.cpp).
function(tamsel_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TAMSEL_WARNINGS})
  target_link_libraries(${name} PRIVATE tamsel_test_support ${ARG_DEPS})
  set(properties LABELS ${ARG_LABEL} TIMEOUT 120)
  if(ARG_LABEL STREQUAL "x11")
    # One X server serves them all, and they share its pointer, focus and selections: they run
    # one at a time even under ctest -j, and skip when there is no display to run on.
    list(APPEND properties RESOURCE_LOCK x11_display ENVIRONMENT TAMSEL_TEST_NEEDS_DISPLAY=1
         SKIP_RETURN_CODE 77)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ${properties})
endfunction()

# tamsel_fuzzer(<name> SOURCES ... DEPS ... [FLAGS ...]): a libFuzzer target plus a bounded
# ctest run over its seed corpus in fuzz/corpus/<name>; FLAGS go to libFuzzer (-max_len=...).
function(tamsel_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;FLAGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run-fuzzer $<TARGET_FILE:${name}>
                   ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name} ${ARG_FLAGS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
