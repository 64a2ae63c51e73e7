# tallowmere-cli run as a program: usage errors, exit statuses, messages, the written files.
tallowmere_cli_suite(tallowmere_cli_tests cli_test.cpp TALLOWMERE_VERSION="${PROJECT_VERSION}")
# The measure command and the group-delay columns of csv.
tallowmere_cli_suite(tallowmere_cli_measure_tests measure_cli_test.cpp)
