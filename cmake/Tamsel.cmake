# Shared build settings and the helpers every folder uses.

set(TAMSEL_WARNINGS -Wall -Wextra)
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
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# tamsel_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per layer folder; include paths are repository-relative ("rtl/text.h").
function(tamsel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TAMSEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120)
endfunction()

# tamsel_fuzzer(<name> SOURCES ... DEPS ...): a libFuzzer target plus a bounded ctest run
# over its seed corpus in fuzz/corpus/<name>.
function(tamsel_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run-fuzzer $<TARGET_FILE:${name}>
                   ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
