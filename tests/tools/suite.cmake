# Editor integration and manual pages.
set(tools_dir ${CMAKE_CURRENT_LIST_DIR})

add_suite(tools_editor ${tools_dir}/editor_test.cpp)
target_compile_definitions(tools_editor PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(tools_editor asm-a)

add_suite(tools_manual ${tools_dir}/manual_test.cpp)
target_compile_definitions(tools_manual PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  BUILD_DIR="${CMAKE_BINARY_DIR}" CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dependencies(tools_manual asm-a)

# The page's mnemonic lists against the opcode tables, one program per target.
add_suite(tools_manual_a ${tools_dir}/manual_tables_test.cpp)
target_compile_definitions(tools_manual_a PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}" MANUAL_TARGET="A"
  MANUAL_SUITE=manual_tables_a)
target_link_libraries(tools_manual_a PRIVATE asm_core target_a)
if(TARGET target_b)
  add_suite(tools_manual_b ${tools_dir}/manual_tables_test.cpp)
  target_compile_definitions(tools_manual_b PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}" MANUAL_TARGET="B"
    MANUAL_SUITE=manual_tables_b)
  target_link_libraries(tools_manual_b PRIVATE asm_core target_b)
endif()
