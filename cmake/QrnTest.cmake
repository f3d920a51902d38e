# qrn_add_test(<name> SOURCES <files...> LIBS <targets...> [NO_MAIN])
# One test program per call, registered with CTest under its own name. Tests find the
# programs of the build in QRN_BIN_DIR. NO_MAIN leaves out gtest_main for a test program that
# brings its own main() (for one that needs a QApplication).
function(qrn_add_test name)
  cmake_parse_arguments(T "NO_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} qrntestcommon GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QRN_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QT_QPA_PLATFORM=offscreen;QRN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
