# cmake -DBUILD=FOLDER -DPRESET=NAME -P check-other-build.cmake: fails, naming the
# command to run, where FOLDER holds no build of the preset NAME, or one older
# than the source it was built from, so that nothing uses an old program
# (other-build.cmake). Ninja, asked what it would do there (-n, which does
# nothing), knows what its build depends on: sources, headers, data and the
# build's own CMake files alike.
if(NOT EXISTS "${BUILD}/built-programs.cmake" OR NOT EXISTS "${BUILD}/build.ninja")
    message(FATAL_ERROR "\"${BUILD}\" holds no build of the ${PRESET} preset: "
        "run cmake --preset ${PRESET} && cmake --build --preset ${PRESET}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD}" -- -n
    OUTPUT_VARIABLE plan ERROR_VARIABLE plan RESULT_VARIABLE failed)
if(failed OR NOT plan MATCHES "ninja: no work to do")
    string(REGEX MATCHALL "\\[[0-9]+/[0-9]+\\] [^\n]*" steps "${plan}")
    list(SUBLIST steps 0 3 first)
    list(JOIN first "\n  " first)
    message(FATAL_ERROR "The ${PRESET} preset's build in \"${BUILD}\" is older than its source: "
        "run cmake --build --preset ${PRESET}. Ninja would begin with:\n  ${first}")
endif()
