# tallowmere-cli run as a program: usage errors, exit statuses, messages, the written files.
tallowmere_cli_suite(tallowmere_cli_tests
  SOURCES cli_test.cpp plot_cli_test.cpp
  DEFINES TALLOWMERE_VERSION="${TALLOWMERE_VERSION}")
