include(GoogleTest)

# korvo_add_test(<name> LABEL <unit|integration|gui> [more labels, e.g. tsan] [TIMEOUT s] SOURCES ... LIBS ...)
# Unit tests get 30 s each, the others 120 s, unless TIMEOUT says otherwise.
# Builds one GoogleTest binary and registers each of its tests with ctest,
# which runs every test in a process of its own.
#
# One executable per test folder and label: linking the sanitizer-instrumented
# libraries is most of the build, so a new test file joins the SOURCES of its
# folder's call with the same label (widget tests add
# tests/support/GuiTestMain.cpp for their QApplication). A folder gets another
# executable only for tests that need a process to themselves when the binary
# is run by hand, or a main of their own.
#
# The files of one executable are compiled together, all in one unit (a unity
# build: the fixtures, GoogleTest and the Qt and GStreamer headers are
# compiled once, not once per file). Helpers at file level therefore keep to
# an anonymous namespace and have names of their own within the executable; a
# file that cannot is marked with
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
option(KORVO_UNITY_TESTS "Compile the files of each test executable together" ON)
function(korvo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABEL;SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  # Per-label limits: a unit test that needs more than seconds is stuck;
  # integration tests run real pipelines and programs.
  if(NOT T_TIMEOUT)
    if("unit" IN_LIST T_LABEL)
      set(T_TIMEOUT 30)
    else()
      set(T_TIMEOUT 120)
    endif()
  endif()
  add_executable(${name} ${T_SOURCES})
  korvo_layer(${name} tests)
  if(KORVO_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KORVO_PLUGIN_DIR="${KORVO_PLUGIN_BUILD_DIR}")
  set(env
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp"
    "QT_QPA_PLATFORM=offscreen"
    "GST_REGISTRY_UPDATE=no"
    ${T_ENVIRONMENT})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # gtest_discover_tests flattens list-valued properties (several labels, the
  # environment), so those are set on the discovered tests by a file that
  # ctest includes after the discovery.
  set(after "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${after}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABEL}\" ENVIRONMENT \"${env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${after}")
  if("tsan" IN_LIST T_LABEL)
    set_property(GLOBAL APPEND PROPERTY KORVO_TSAN_TEST_TARGETS ${name})
  endif()
endfunction()
