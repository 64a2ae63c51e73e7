# Cross-check of the calculation against ngspice: every example circuit is calculated by
# tallowmere-cli csv and simulated by ngspice from the netlist tallowmere-cli writes.
find_program(TALLOWMERE_NGSPICE ngspice)
if(TALLOWMERE_NGSPICE)
  set(dir ${CMAKE_CURRENT_LIST_DIR}/../cli)
  add_executable(tallowmere_crosscheck_tests ${dir}/ngspice_crosscheck_test.cpp ${dir}/process.cpp)
  target_link_libraries(tallowmere_crosscheck_tests PRIVATE GTest::gtest_main)
  target_compile_definitions(tallowmere_crosscheck_tests PRIVATE
    TALLOWMERE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TALLOWMERE_CLI="$<TARGET_FILE:tallowmere-cli>"
    TALLOWMERE_NGSPICE="${TALLOWMERE_NGSPICE}")
  add_dependencies(tallowmere_crosscheck_tests tallowmere-cli)
  gtest_discover_tests(tallowmere_crosscheck_tests DISCOVERY_TIMEOUT 60)
else()
  message(STATUS "ngspice not found; the SPICE cross-check is left out")
endif()
