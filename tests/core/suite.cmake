# The assembler core: whole runs of asm-a (and of asm-b for the range
# warnings both targets give), and in-process checks of the helpers no run
# shows.
add_suite(core_e2e
  ${CMAKE_CURRENT_LIST_DIR}/driver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbols_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expressions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/precedence_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_fields_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bad_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/range_warnings_test.cpp)
add_dependencies(core_e2e asm-a asm-b)

add_suite(core_unit ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp)
target_link_libraries(core_unit PRIVATE asm_core target_a)
