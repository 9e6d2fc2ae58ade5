# The expected-output builders and the S-record reader against examples
# worked out by hand: every suite's expectations rest on them.
add_suite(support_tests ${CMAKE_CURRENT_LIST_DIR}/self_test.cpp)
