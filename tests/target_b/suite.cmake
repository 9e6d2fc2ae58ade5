# asm-b: end-to-end runs of the program over single statements, hostile
# operands and the shipped example (with srec-bin's image of it), plus
# in-process checks of its table.
add_suite(target_b_tests
  ${CMAKE_CURRENT_LIST_DIR}/asm_b.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bad_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/class_forms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/example_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opcode_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worked_statements_test.cpp)
target_include_directories(target_b_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(target_b_tests PRIVATE SOURCE_DIR="${tests_source_dir}")
target_link_libraries(target_b_tests PRIVATE asm_core target_b)
add_dependencies(target_b_tests asm-b srec-bin)
