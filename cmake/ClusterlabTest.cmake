include(GoogleTest)

# clusterlab_add_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest executable; every test case becomes a CTest test and runs in an empty
# folder of its own under the build tree (tests/support/OwnFolderPerTest.cpp).
# The data, program and helper-program folders reach the tests as compile definitions
# CLUSTERLAB_TEST_DATA_DIR, CLUSTERLAB_BIN_DIR and CLUSTERLAB_HELPER_DIR, and the program
# folders as the environment variables CLUSTERLAB_BIN and CLUSTERLAB_HELPERS.
function(clusterlab_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} $<TARGET_OBJECTS:clusterlab_test_support>)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  clusterlab_include_folder(${T_NAME} PRIVATE tests)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(work ${CMAKE_BINARY_DIR}/testwork/${T_NAME})
  file(MAKE_DIRECTORY ${work})
  target_compile_definitions(${T_NAME} PRIVATE
    CLUSTERLAB_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    CLUSTERLAB_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    CLUSTERLAB_HELPER_DIR="${CLUSTERLAB_HELPER_DIR}")
  gtest_discover_tests(${T_NAME} WORKING_DIRECTORY ${work} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CLUSTERLAB_BIN=${CMAKE_BINARY_DIR}/bin;CLUSTERLAB_HELPERS=${CLUSTERLAB_HELPER_DIR}")
endfunction()
