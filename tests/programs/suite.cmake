# Programs of many files: include, conditional assembly, symbols from the
# command line and dependency files; local labels, long names and macros;
# end to end.
add_suite(program_files_e2e
  ${CMAKE_CURRENT_LIST_DIR}/include_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conditionals_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_symbols_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dependency_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_forms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changed_between_passes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_labels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/long_names_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/macros_test.cpp)
add_dependencies(program_files_e2e asm-a asm-b)
