# quorvix_add_tests(<target> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per component, registered with CTest under the label "unit".
function(quorvix_add_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE QUORVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()
