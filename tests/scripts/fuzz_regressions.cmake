# Replays fuzz/corpus/<target>/ (seeds and every input that once crashed) through each fuzz
# target's entry point with the ordinary compiler, so that the normal and the sanitizer
# builds check them on every run.
file(GLOB TALLOWMERE_FUZZ_REPLAY_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
foreach(source ${TALLOWMERE_FUZZ_REPLAY_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    continue()
  endif()
  add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE tallowmere_core)
  add_test(NAME fuzz_regressions.${name}
    COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
endforeach()
