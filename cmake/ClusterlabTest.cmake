include(GoogleTest)

# clusterlab_add_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest executable; every test case becomes a CTest test. Tests run in the
# test's own working folder under the build tree, so the files they write stay apart.
function(clusterlab_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(work ${CMAKE_BINARY_DIR}/testwork/${T_NAME})
  file(MAKE_DIRECTORY ${work})
  gtest_discover_tests(${T_NAME} WORKING_DIRECTORY ${work} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CLUSTERLAB_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;CLUSTERLAB_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()
