# The expected-output builders, the S-record reader and the end-to-end
# runner's judgement of earlier outputs against examples worked out by hand:
# every suite's expectations rest on them.
add_suite(support_tests ${CMAKE_CURRENT_LIST_DIR}/self_test.cpp)
add_dependencies(support_tests asm-a)
