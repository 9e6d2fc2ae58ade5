# What debuggers, emulators and tools read of a run: the object's name (o=),
# the symbol file (sym=), the NoICE file (noi=) and the map (map=), end to
# end, each checked by a reader of its own against the listing.
add_suite(debug_files_e2e
  ${CMAKE_CURRENT_LIST_DIR}/program_views.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_names_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbol_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/noice_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_map_test.cpp)
target_link_libraries(debug_files_e2e PRIVATE json_headers)
target_compile_definitions(debug_files_e2e PRIVATE EXAMPLES_DIR="${tests_source_dir}/examples")
add_dependencies(debug_files_e2e asm-a asm-b)
