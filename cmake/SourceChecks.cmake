# Checks over the sources, run by ctest:
# - every .cpp and .h under the project's folders, and every translation catalog, is in some
#   target's list, so that a file missed in a list never silently drops out of the build;
# - the core's sources include nothing from the graphical Qt modules nor from qt/ or ui/;
# - the relative links and pictures of README.md and docs/*.md lead somewhere.

function(tallowmere_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tallowmere_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

tallowmere_collect_targets(${PROJECT_SOURCE_DIR} TALLOWMERE_ALL_TARGETS)
set(TALLOWMERE_LISTED_SOURCES)
foreach(target ${TALLOWMERE_ALL_TARGETS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    continue()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    continue()
  endif()
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
    list(APPEND TALLOWMERE_LISTED_SOURCES ${source})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES TALLOWMERE_LISTED_SOURCES)
list(SORT TALLOWMERE_LISTED_SOURCES)
set(TALLOWMERE_LISTED_FILE ${CMAKE_BINARY_DIR}/listed-sources.txt)
string(REPLACE ";" "\n" listed "${TALLOWMERE_LISTED_SOURCES}")
file(WRITE ${TALLOWMERE_LISTED_FILE} "${listed}\n")

# Folders whose files must be listed; bench/ only when the benchmarks are built here.
set(TALLOWMERE_CHECKED_FOLDERS src tests cli app fuzz resources)
if(TALLOWMERE_BENCHMARKS_BUILT)
  list(APPEND TALLOWMERE_CHECKED_FOLDERS bench)
endif()
add_test(NAME sources.all_listed
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} "-DFOLDERS=${TALLOWMERE_CHECKED_FOLDERS}"
          -DLISTED=${TALLOWMERE_LISTED_FILE} -P ${PROJECT_SOURCE_DIR}/cmake/check_listed.cmake)

# The check itself must notice files that are in no list (here: against a list of none).
add_test(NAME sources.unlisted_file_is_found
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDERS=tests
          -DLISTED=${PROJECT_SOURCE_DIR}/cmake/check_listed.cmake
          -P ${PROJECT_SOURCE_DIR}/cmake/check_listed.cmake)
set_tests_properties(sources.unlisted_file_is_found PROPERTIES
  PASS_REGULAR_EXPRESSION "In no CMake source list:.*tests/core/inifile_test.cpp")

find_program(TALLOWMERE_BASH bash REQUIRED)
cmake_path(ABSOLUTE_PATH QT6_INSTALL_HEADERS BASE_DIRECTORY ${QT6_INSTALL_PREFIX}
           OUTPUT_VARIABLE TALLOWMERE_QT_HEADERS)
add_test(NAME sources.core_layer
  COMMAND ${TALLOWMERE_BASH} ${PROJECT_SOURCE_DIR}/tools/check-layers.sh ${PROJECT_SOURCE_DIR}
          ${TALLOWMERE_QT_HEADERS})
add_test(NAME sources.core_layer_violation_is_found
  COMMAND ${TALLOWMERE_BASH} ${PROJECT_SOURCE_DIR}/tools/check-layers.sh --self-test
          ${TALLOWMERE_QT_HEADERS})

add_test(NAME docs.links
  COMMAND ${TALLOWMERE_BASH} ${PROJECT_SOURCE_DIR}/tools/check-links.sh ${PROJECT_SOURCE_DIR})
add_test(NAME docs.broken_link_is_found
  COMMAND ${TALLOWMERE_BASH} ${PROJECT_SOURCE_DIR}/tools/check-links.sh --self-test)
