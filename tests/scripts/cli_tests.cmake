# tallowmere-cli run as a program: usage errors, exit statuses, messages, the written files.
tallowmere_cli_suite(tallowmere_cli_tests
  SOURCES cli_test.cpp plot_cli_test.cpp
  DEFINES TALLOWMERE_VERSION="${PROJECT_VERSION}")
# The measure command and the group-delay columns of csv.
tallowmere_cli_suite(tallowmere_cli_measure_tests SOURCES measure_cli_test.cpp)
# The fit command: values chosen for a target.
tallowmere_cli_suite(tallowmere_cli_fit_tests SOURCES fit_cli_test.cpp)
