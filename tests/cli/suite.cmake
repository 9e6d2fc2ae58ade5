# The command line as users meet it first: help, version and unknown words for
# all three programs, and the GNU form of the assemblers' diagnostics.
add_suite(cli_tests
  ${CMAKE_CURRENT_LIST_DIR}/help_version_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gnu_form_test.cpp)
target_compile_definitions(cli_tests PRIVATE TOOLS_VERSION="${PROJECT_VERSION}")
add_dependencies(cli_tests asm-a asm-b srec-bin)
