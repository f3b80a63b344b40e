# SPDX-License-Identifier: MIT
# Shared build helpers.

# Warnings every target of ours gets; with TARNIX_WERROR they fail the build.
function(tarnix_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wshadow
                                             -Wnon-virtual-dtor)
    if(TARNIX_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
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

# A GoogleTest executable whose tests CTest runs one per process. With OWN_MAIN the program
# brings its own main() (through LIBS) in place of GoogleTest's.
function(tarnix_add_gtest name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tarnix_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
endfunction()

# A test program of the widget-free client core: one QCoreApplication around the tests, the
# client core with the twins and CoreFixture of tests/support, moc on.
function(tarnix_add_core_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  tarnix_add_gtest(${name} OWN_MAIN SOURCES ${T_SOURCES}
                   LIBS tarnix_core_test_main tarnix_test_core_support ${T_LIBS}
                   PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${T_PROPERTIES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# A test program of the client: one QApplication on the offscreen platform around the tests,
# the client library with the twins and fixtures of tests/support, moc on. Every tests/gui
# program and the client's end-to-end programs are made with it.
function(tarnix_add_gui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  tarnix_add_gtest(${name} OWN_MAIN SOURCES ${T_SOURCES}
                   LIBS tarnix_gui_test_main tarnix_test_support ${T_LIBS}
                   PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${T_PROPERTIES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# A Google Benchmark program. NEEDS names targets the benchmark stands on; when one of them
# is not part of this build (client, server or tests switched off) the benchmark is skipped.
function(tarnix_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;NEEDS" ${ARGN})
  foreach(t ${B_NEEDS})
    if(NOT TARGET ${t})
      return()
    endif()
  endforeach()
  add_executable(${name} ${B_SOURCES})
  tarnix_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
