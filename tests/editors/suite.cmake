# The keyword lists of the editor files against the tables, one program per
# target; the editors' own tests are in editors.cmake.
add_suite(editor_keywords_a ${CMAKE_CURRENT_LIST_DIR}/keywords_test.cpp)
target_compile_definitions(editor_keywords_a PRIVATE SOURCE_DIR="${tests_source_dir}"
  KEYWORDS_SUITE=editor_keywords_a)
target_link_libraries(editor_keywords_a PRIVATE asm_core target_a)

add_suite(editor_keywords_b ${CMAKE_CURRENT_LIST_DIR}/keywords_test.cpp)
target_compile_definitions(editor_keywords_b PRIVATE SOURCE_DIR="${tests_source_dir}"
  KEYWORDS_SUITE=editor_keywords_b KEYWORDS_TARGET_B)
target_link_libraries(editor_keywords_b PRIVATE asm_core target_b)
