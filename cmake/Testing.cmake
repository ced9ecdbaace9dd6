# One helper registers every test executable.
#
#   add_unit_test(NAME common_facade
#                 SOURCES FacadeTest.cpp
#                 LIBS common
#                 LABELS unit [threaded|gui|integration]
#                 WRAPPER netns|testca|xvfb|keyring   (optional)
#                 MAIN gtest|wx                       (default gtest)
#                 SERIAL                              (its tests never overlap)
#                 OWN_FOLDER                          (each test runs in a fresh
#                                                      copy of the folder)
#                 SETTINGS "<ini text>")              (a settings.ini beside it
#                                                      before its logger starts)
#
# Each test executable gets a folder of its own (binary and working
# directory), so a "settings.ini" or "Log.txt" that one writes beside itself
# is seen by no other.
#
# WRAPPER runs every test through a script of tests/support, which gives it
# a private network namespace, a trust store with the test CA, an X server or
# a keyring session. Listing the tests (at build time) needs none of these,
# and the scripts pass it straight through. A script that cannot make its
# namespace for a plain user (whose kernel refuses user namespaces) exits 77:
# the test is reported as skipped, with the script's reason in its output.
# Root may always make namespaces, so there a refusal fails the test.
#
# OWN_FOLDER runs each test from a copy of that folder made for it
# (tests/support/in-own-folder), for tests that write beside themselves and
# would otherwise have to be SERIAL.
#
# Each test gets a COST, so ctest starts the long ones first: an estimate of
# its seconds from its wrapper, times the number of tests for SERIAL ones,
# whose tests follow each other and would otherwise end the run alone.
find_package(GTest REQUIRED)
include(GoogleTest)

set(KP_TEST_SUPPORT_DIR ${CMAKE_SOURCE_DIR}/tests/support)

# The executables of the tests labelled "threaded", all that the
# ThreadSanitizer stage of scripts/test builds.
add_custom_target(threaded_tests)
set(KP_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

function(add_unit_test)
  cmake_parse_arguments(T "SERIAL;OWN_FOLDER" "NAME;WRAPPER;MAIN;TIMEOUT;SETTINGS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set(T_DIR ${CMAKE_BINARY_DIR}/tests/${T_NAME})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${T_DIR})
  if(DEFINED T_SETTINGS)
    file(WRITE ${T_DIR}/settings.ini "${T_SETTINGS}")
  endif()
  if(T_MAIN STREQUAL "wx")
    target_link_libraries(${T_NAME} PRIVATE wx_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock project_options)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${T_NAME} PRIVATE
    KP_TEST_DATA_DIR="${KP_TEST_DATA_DIR}"
    KP_TEST_SUPPORT_DIR="${KP_TEST_SUPPORT_DIR}"
    KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(T_EMULATOR)
  if(T_WRAPPER)
    list(APPEND T_EMULATOR ${KP_TEST_SUPPORT_DIR}/with-${T_WRAPPER})
  endif()
  if(T_OWN_FOLDER)
    list(APPEND T_EMULATOR ${KP_TEST_SUPPORT_DIR}/in-own-folder)
  endif()
  if(T_EMULATOR)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${T_EMULATOR}")
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(threaded IN_LIST T_LABELS)
    add_dependencies(threaded_tests ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(T_PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_WRAPPER)
    list(APPEND T_PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  if(T_SERIAL)
    list(APPEND T_PROPERTIES RESOURCE_LOCK ${T_NAME})
  endif()
  # Tenths of a second a test of this executable takes, roughly: an X server
  # and a keyring session are the slow parts of its start.
  set(T_COST 2)
  foreach(part xvfb=20 keyring=10 testca=5 netns=2)
    string(REPLACE "=" ";" part ${part})
    list(GET part 0 part_name)
    list(GET part 1 part_tenths)
    if(T_WRAPPER MATCHES ${part_name})
      math(EXPR T_COST "${T_COST} + ${part_tenths}")
    endif()
  endforeach()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${T_DIR}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ${T_PROPERTIES})
  # gtest_discover_tests flattens a list-valued property ("unit;threaded"
  # would become two words), so the labels are set once the tests are known,
  # and so is the cost of a SERIAL chain.
  set(T_CHAIN 1)
  if(T_SERIAL)
    set(T_CHAIN "\${count}")
  endif()
  set(T_LABEL_SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${T_LABEL_SCRIPT}
    "list(LENGTH ${T_NAME}_TESTS count)\n"
    "math(EXPR tenths \"${T_COST} * ${T_CHAIN}\")\n"
    "math(EXPR whole \"\${tenths} / 10\")\n"
    "math(EXPR tenth \"\${tenths} % 10\")\n"
    "foreach(test IN LISTS ${T_NAME}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\" COST \${whole}.\${tenth})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${T_LABEL_SCRIPT})
endfunction()
