# Catalogs of a made-up language "xx" for the translation tests: the same identifiers in
# several domains with different texts, compiled to <build>/testdata/locale.
file(GLOB TALLOWMERE_TEST_PO_FILES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/data/locale/*/*.po)
set(TALLOWMERE_TEST_MO_FILES)
foreach(po ${TALLOWMERE_TEST_PO_FILES})
  get_filename_component(domain ${po} NAME_WE)
  get_filename_component(langdir ${po} DIRECTORY)
  get_filename_component(lang ${langdir} NAME)
  set(modir ${CMAKE_BINARY_DIR}/testdata/locale/${lang}/LC_MESSAGES)
  set(mo ${modir}/${domain}.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${modir}
    COMMAND ${MSGFMT_EXECUTABLE} --check -o ${mo} ${po}
    DEPENDS ${po} VERBATIM)
  list(APPEND TALLOWMERE_TEST_MO_FILES ${mo})
endforeach()
add_custom_target(tallowmere_test_catalogs DEPENDS ${TALLOWMERE_TEST_MO_FILES})
if(TARGET tallowmere_core_tests)
  add_dependencies(tallowmere_core_tests tallowmere_test_catalogs)
  target_compile_definitions(tallowmere_core_tests PRIVATE
    TALLOWMERE_TEST_CATALOGS="${CMAKE_BINARY_DIR}/testdata/locale")
endif()
