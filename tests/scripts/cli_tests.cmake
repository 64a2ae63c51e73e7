# tallowmere-cli run as a program: usage errors, exit statuses, messages, the written files.
tallowmere_cli_suite(tallowmere_cli_tests cli_test.cpp TALLOWMERE_VERSION="${PROJECT_VERSION}")
