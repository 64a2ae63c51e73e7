# tallowmere-cli run as a program: usage errors, exit statuses, messages, the written files.
tallowmere_cli_suite(tallowmere_cli_tests
  SOURCES cli_test.cpp plot_cli_test.cpp window_args_test.cpp
  DEFINES TALLOWMERE_VERSION="${PROJECT_VERSION}" TALLOWMERE_APP="$<TARGET_FILE:tallowmere>")
# The window program's own command line, run the same way.
add_dependencies(tallowmere_cli_tests tallowmere)
# The measure and poles commands and the group-delay columns of csv.
tallowmere_cli_suite(tallowmere_cli_measure_tests SOURCES measure_cli_test.cpp poles_cli_test.cpp)
# The import command: SPICE netlists read as circuit files.
tallowmere_cli_suite(tallowmere_cli_import_tests SOURCES import_cli_test.cpp)
