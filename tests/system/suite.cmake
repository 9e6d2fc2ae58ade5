# The system library in process: the DOS-text line reader that the
# assemblers and srec-bin share, the hash that tells a file unchanged and the
# names of their temporaries.
add_suite(system_unit ${CMAKE_CURRENT_LIST_DIR}/dos_text_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_hash_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temporary_names_test.cpp)
target_link_libraries(system_unit PRIVATE system_layer)
