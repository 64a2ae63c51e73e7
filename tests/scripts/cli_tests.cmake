# tallowmere-cli run as a program: usage errors, exit statuses, messages, the written files.
set(dir ${CMAKE_CURRENT_LIST_DIR}/../cli)
add_executable(tallowmere_cli_tests ${dir}/cli_test.cpp ${dir}/process.cpp)
target_link_libraries(tallowmere_cli_tests PRIVATE GTest::gtest_main)
target_compile_definitions(tallowmere_cli_tests PRIVATE
  TALLOWMERE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TALLOWMERE_CLI="$<TARGET_FILE:tallowmere-cli>"
  TALLOWMERE_VERSION="${TALLOWMERE_VERSION}")
add_dependencies(tallowmere_cli_tests tallowmere-cli)
gtest_discover_tests(tallowmere_cli_tests DISCOVERY_TIMEOUT 60)
