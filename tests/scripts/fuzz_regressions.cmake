# Replays fuzz/corpus/<target>/ (seeds and every input that once crashed) through each fuzz
# target's entry point with the ordinary compiler, so that the normal and the sanitizer
# builds check them on every run.
foreach(name ${TALLOWMERE_FUZZ_TARGETS})
  add_executable(${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp
                                ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp
                                ${PROJECT_SOURCE_DIR}/fuzz/fuzz_entry.h
                                ${PROJECT_SOURCE_DIR}/fuzz/fuzz_support.h)
  target_link_libraries(${name}_replay PRIVATE Tallowmere::Core)
  tallowmere_warnings(${name}_replay)
  add_test(NAME fuzz_regressions.${name}
    COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
endforeach()
