# The language server through the protocol, as an editor speaks it, against
# the real programs; on a Windows build under Wine too. Left out of a build
# without the server.
if(LANGUAGE_SERVER)
  add_suite(language_server_tests
    ${CMAKE_CURRENT_LIST_DIR}/protocol_client.cpp
    ${CMAKE_CURRENT_LIST_DIR}/language_server_test.cpp)
  target_link_libraries(language_server_tests PRIVATE json_headers)
  target_compile_definitions(language_server_tests PRIVATE
    EXAMPLES_DIR="${tests_source_dir}/examples/target_a")
  add_dependencies(language_server_tests asm-a asm-b)
endif()
