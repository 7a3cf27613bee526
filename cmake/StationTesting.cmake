# One test executable per test file, all run by CTest on the offscreen platform.
#
#   station_add_test(NAME station_ini SOURCES ini_test.cpp LIBS station [GUI] [TIMEOUT s])
#
# GUI tests get a QApplication, the others a QCoreApplication, both created before the tests run.
# In a sanitizer build LeakSanitizer checks every test program that does not start the GUI
# platform; the GUI platform's font and platform-plugin caches live until exit by design, so a
# GUI test would report them. Suppressions, each with its reason, are in tests/lsan.supp.
set(STATION_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)
set(STATION_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
set(STATION_RUN_AS_USER ${CMAKE_SOURCE_DIR}/tests/support/run-as-user)

# The environment of a test program: the offscreen platform, a UTF-8 C locale, and the leak check
# unless the program is a GUI test.
function(station_test_environment out gui)
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8"
      "LSAN_OPTIONS=suppressions=${STATION_LSAN_SUPPRESSIONS}:print_suppressions=0")
  if(gui)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1")
  else()
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

function(station_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE station_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE station_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE station_common station_test_support ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STATION_TEST_OUTPUT_DIR}
    STATION_TEST_GUI "${T_GUI}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  station_test_environment(env "${T_GUI}")
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Runs the cases of a test program that must not run as root (a file made unreadable is read by
# root all the same) as an unprivileged user, through tests/support/run-as-user: as root the user
# (default "nobody") and each MEMBER_OF group are made when missing; as any other user the cases
# run as that user. The test program's own test leaves these cases out.
#
#   station_add_unprivileged_test(NAME shell_station_files_unreadable TEST shell_station_files_test
#     FILTER "*/unreadable" [USER kelmar-clerk] [MEMBER_OF kelmarfb ...] [TIMEOUT s])
#
# FILTER is a gtest filter; a filter that selects no case fails the test.
function(station_add_unprivileged_test)
  cmake_parse_arguments(U "" "NAME;TEST;FILTER;USER;TIMEOUT" "MEMBER_OF" ${ARGN})
  set(who)
  if(U_USER)
    list(APPEND who --user ${U_USER})
  endif()
  foreach(group ${U_MEMBER_OF})
    list(APPEND who --member-of ${group})
  endforeach()
  add_test(NAME ${U_NAME}
    COMMAND ${STATION_RUN_AS_USER} ${who} -- $<TARGET_FILE:${U_TEST}> --gtest_filter=${U_FILTER})
  get_target_property(gui ${U_TEST} STATION_TEST_GUI)
  get_test_property(${U_TEST} TIMEOUT timeout)
  if(U_TIMEOUT)
    set(timeout ${U_TIMEOUT})
  endif()
  station_test_environment(env "${gui}")
  set_tests_properties(${U_NAME} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}"
    FAIL_REGULAR_EXPRESSION "Running 0 tests")

  # The program's own test runs every other case.
  get_target_property(excluded ${U_TEST} STATION_UNPRIVILEGED_FILTERS)
  if(NOT excluded)
    set(excluded)
  endif()
  list(APPEND excluded ${U_FILTER})
  set_target_properties(${U_TEST} PROPERTIES STATION_UNPRIVILEGED_FILTERS "${excluded}")
  list(JOIN excluded ":" negative)
  get_test_property(${U_TEST} ENVIRONMENT own_env)
  list(FILTER own_env EXCLUDE REGEX "^GTEST_FILTER=")
  list(APPEND own_env "GTEST_FILTER=-${negative}")
  set_tests_properties(${U_TEST} PROPERTIES ENVIRONMENT "${own_env}")
endfunction()
