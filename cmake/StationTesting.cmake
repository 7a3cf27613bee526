# One test executable per test file, all run by CTest on the offscreen platform.
#
#   station_add_test(NAME station_ini SOURCES ini_test.cpp LIBS station [GUI])
#
# GUI tests get a QApplication, the others a QCoreApplication, both created before the tests run.
set(STATION_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)

function(station_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE station_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE station_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE station_common station_test_support ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STATION_TEST_OUTPUT_DIR})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
