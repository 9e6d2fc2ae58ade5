# The directives end to end, the directive table in process, and the
# shipped target A examples with srec-bin's images of them.
add_suite(directive_tests
  ${CMAKE_CURRENT_LIST_DIR}/directive_cases_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/in_process_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/example_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/two_sources_example_test.cpp)
target_link_libraries(directive_tests PRIVATE asm_core target_a)
target_compile_definitions(directive_tests PRIVATE
  EXAMPLES_DIR="${tests_source_dir}/examples/target_a")
add_dependencies(directive_tests asm-a srec-bin)
