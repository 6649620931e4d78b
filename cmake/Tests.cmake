# GoogleTest suites, registered with CTest one test case at a time.

find_package(GTest REQUIRED)
include(GoogleTest)

add_subdirectory(tests)
