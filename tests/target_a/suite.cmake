# Target A end to end through asm-a, and its opcode table in process.
add_suite(target_a_e2e
  ${CMAKE_CURRENT_LIST_DIR}/encoding_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instruction_set_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/robustness_test.cpp)
find_package(Threads REQUIRED)
target_link_libraries(target_a_e2e PRIVATE Threads::Threads)
add_dependencies(target_a_e2e asm-a)

add_suite(target_a_table ${CMAKE_CURRENT_LIST_DIR}/opcode_table_test.cpp)
target_link_libraries(target_a_table PRIVATE asm_core target_a)
