# SPDX-License-Identifier: MIT
# Shared build helpers.

# Warnings every target of ours gets.
function(tarnix_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()

# Each source folder lists its files in sources.cmake with these three calls: pure files (no
# Qt include) go into tarnix_core, widget-free Qt files (QtCore and QtNetwork only) into the
# client core tarnix_client_core, and window files into the client tarnix_client.
macro(tarnix_core_sources)
  foreach(f ${ARGN})
    list(APPEND TARNIX_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
endmacro()

macro(tarnix_client_core_sources)
  foreach(f ${ARGN})
    list(APPEND TARNIX_CLIENT_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
endmacro()

macro(tarnix_client_sources)
  foreach(f ${ARGN})
    list(APPEND TARNIX_CLIENT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
endmacro()

# A GoogleTest executable whose tests CTest runs one per process.
function(tarnix_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tarnix_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
endfunction()
