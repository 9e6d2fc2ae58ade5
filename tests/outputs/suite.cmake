# What a run leaves behind: the object file whole or absent, the sources
# checked, long lines, standard streams that cannot be written; whole runs
# of the programs, some of them steered from outside.
add_suite(output_tests
  ${CMAKE_CURRENT_LIST_DIR}/object_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_failure_test.cpp)
find_package(Threads REQUIRED)
target_link_libraries(output_tests PRIVATE Threads::Threads)
add_dependencies(output_tests asm-a asm-b srec-bin)
