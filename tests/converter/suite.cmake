# srec-bin: end-to-end runs of the program (the images left by failed,
# racing and interrupted runs among them), in-process runs of convert_run,
# and the comparison with objcopy and srec_cat.
add_suite(converter_tests
  ${CMAKE_CURRENT_LIST_DIR}/srec_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_pairs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collisions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/in_process_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oracle_test.cpp)
target_link_libraries(converter_tests PRIVATE srec_convert)
add_dependencies(converter_tests srec-bin)
target_compile_definitions(converter_tests PRIVATE TOOLS_VERSION="${PROJECT_VERSION}")
