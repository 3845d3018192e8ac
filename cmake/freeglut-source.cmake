# freeglut's Debian source package, unpacked for the Windows build once a version:
#   cmake -DAPT_CONF=FILE -DVERSION=V -DDIR=D -P freeglut-source.cmake
# puts the source of freeglut V into D/freeglut, fetched with apt-get source
# through the build's own apt configuration (windows.cmake), which checks its
# signature. An archive that serves the upstream tarball but not Debian's files
# of this revision (a partial mirror) gives the upstream source alone, which
# is what the static library is built from, checked against the hash that the
# archive's signed lists give for it.
if(EXISTS ${DIR}/freeglut/.fetched)
    return()
endif()
file(REMOVE_RECURSE ${DIR}/download ${DIR}/freeglut)
file(MAKE_DIRECTORY ${DIR}/download)
execute_process(COMMAND apt-get -c ${APT_CONF} -q source freeglut=${VERSION}
    WORKING_DIRECTORY ${DIR}/download RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(REGEX REPLACE "-[^-]*$" "" upstream "${VERSION}")
if(failed)
    execute_process(COMMAND apt-get -c ${APT_CONF} -q source --print-uris freeglut=${VERSION}
        OUTPUT_VARIABLE uris COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "'([^']+)' (freeglut_${upstream}[.]orig[.]tar[.][a-z]+) [0-9]+ SHA256:([0-9a-f]+)"
        orig "${uris}")
    if(NOT orig)
        message(FATAL_ERROR "apt-get source freeglut=${VERSION} failed:\n${log}")
    endif()
    message(STATUS "The archive serves only the upstream part of freeglut ${VERSION}'s source: "
        "building ${CMAKE_MATCH_2}")
    # apt's own downloader, which goes the way apt goes (a proxy of its configuration).
    execute_process(COMMAND /usr/lib/apt/apt-helper download-file ${CMAKE_MATCH_1}
            ${DIR}/download/${CMAKE_MATCH_2} SHA256:${CMAKE_MATCH_3}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(ARCHIVE_EXTRACT INPUT ${DIR}/download/${CMAKE_MATCH_2} DESTINATION ${DIR}/download)
endif()
file(RENAME ${DIR}/download/freeglut-${upstream} ${DIR}/freeglut)
file(REMOVE_RECURSE ${DIR}/download)
file(TOUCH ${DIR}/freeglut/.fetched)
