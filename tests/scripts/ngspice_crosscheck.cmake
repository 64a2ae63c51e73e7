# Cross-check of the calculation against ngspice: every example circuit is calculated by
# tallowmere-cli csv and simulated by ngspice from the netlist tallowmere-cli writes.
find_program(TALLOWMERE_NGSPICE ngspice)
if(TALLOWMERE_NGSPICE)
  tallowmere_cli_suite(tallowmere_crosscheck_tests SOURCES ngspice_crosscheck_test.cpp
    DEFINES TALLOWMERE_NGSPICE="${TALLOWMERE_NGSPICE}")
else()
  message(STATUS "ngspice not found; the SPICE cross-check is left out")
endif()
