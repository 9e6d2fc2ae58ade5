# Editor integration, manual pages and what a release is made of.
set(tools_dir ${CMAKE_CURRENT_LIST_DIR})

add_suite(tools_editor ${tools_dir}/editor_test.cpp)
target_compile_definitions(tools_editor PRIVATE SOURCE_DIR="${tests_source_dir}")
add_dependencies(tools_editor asm-a asm-b)

add_suite(tools_manual ${tools_dir}/manual_test.cpp)
target_compile_definitions(tools_manual PRIVATE SOURCE_DIR="${tests_source_dir}"
  BUILD_DIR="${tests_build_dir}" CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dependencies(tools_manual asm-a)

# The page's mnemonic lists against the opcode tables, one program per target.
foreach(target A B)
  string(TOLOWER ${target} t)
  add_suite(tools_manual_${t} ${tools_dir}/manual_tables_test.cpp)
  target_compile_definitions(tools_manual_${t} PRIVATE SOURCE_DIR="${tests_source_dir}"
    MANUAL_TARGET="${target}" MANUAL_SUITE=ManualTables${target})
  target_link_libraries(tools_manual_${t} PRIVATE asm_core target_${t})
endforeach()

add_suite(tools_release ${tools_dir}/release_test.cpp)
target_compile_definitions(tools_release PRIVATE SOURCE_DIR="${tests_source_dir}"
  TOOLS_VERSION="${PROJECT_VERSION}" CMAKE_COMMAND="${CMAKE_COMMAND}")
