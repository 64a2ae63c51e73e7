# Catalogs of a made-up language "xx" for the translation tests: the same identifiers in
# several domains with different texts, compiled to <build>/testdata/locale.
tallowmere_catalogs_target(tallowmere_test_catalogs ${CMAKE_BINARY_DIR}/testdata/locale
  ${CMAKE_CURRENT_SOURCE_DIR}/data/locale/xx/default.po
  ${CMAKE_CURRENT_SOURCE_DIR}/data/locale/xx/runtime.po
  ${CMAKE_CURRENT_SOURCE_DIR}/data/locale/xx/units.po)
add_dependencies(tallowmere_core_tests tallowmere_test_catalogs)
target_compile_definitions(tallowmere_core_tests PRIVATE
  TALLOWMERE_TEST_CATALOGS="${CMAKE_BINARY_DIR}/testdata/locale")
