# The Windows program: linked statically against freeglut built for Windows within
# this build, a console program with an icon and version resource, installed as
# a folder of its own.
# Included from the top-level CMakeLists.txt in place of the Linux GLUT, before
# any target; quelvane_windows_program(quelvane) then dresses the program.
include(ExternalProject)

# freeglut from Debian's source package of the machine's release, which
# machine/debian-source fetches before the build (scripts/test runs it): the
# build fetches nothing itself.
set(QUELVANE_FREEGLUT_SOURCE "" CACHE PATH
    "freeglut's Debian source, as machine/debian-source freeglut unpacks it")
if(NOT EXISTS ${QUELVANE_FREEGLUT_SOURCE}/.complete)
    message(FATAL_ERROR "No freeglut source in \"${QUELVANE_FREEGLUT_SOURCE}\": run "
        "machine/debian-source freeglut ${QUELVANE_FREEGLUT_SOURCE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUELVANE_FREEGLUT_SOURCE}/.complete)
set(freeglut_install ${PROJECT_BINARY_DIR}/freeglut/install)
# A static library with GL/glut.h as on Linux, built with the viewer's
# toolchain; no build path goes into it. It stays a step of this build, a
# project configured on its own, rather than a part of it: freeglut's
# CMakeLists.txt sets options, flags and warnings of its own and installs its
# headers, libraries and CMake and pkg-config files, which would go into the
# zip's install beside the program; here they go into a prefix of the build's
# own, and the program links the library alone.
ExternalProject_Add(freeglut_windows
    PREFIX ${PROJECT_BINARY_DIR}/freeglut
    SOURCE_DIR ${QUELVANE_FREEGLUT_SOURCE}
    DOWNLOAD_COMMAND ""
    UPDATE_COMMAND ""
    INSTALL_DIR ${freeglut_install}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
        -DCMAKE_BUILD_TYPE=Release
        -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON
        -DFREEGLUT_BUILD_DEMOS=OFF
        "-DCMAKE_C_FLAGS=-ffile-prefix-map=${QUELVANE_FREEGLUT_SOURCE}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/="
        -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    BUILD_BYPRODUCTS ${freeglut_install}/lib/libglut.a
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
# Configured, built and installed anew where machine/debian-source has fetched
# another version into the same folder.
ExternalProject_Add_StepDependencies(freeglut_windows configure ${QUELVANE_FREEGLUT_SOURCE}/.complete)
# What freeglut's own CMake package says of its static library, which exists
# only once the build has made it: FREEGLUT_STATIC and the Windows libraries it needs.
file(MAKE_DIRECTORY ${freeglut_install}/include)
add_library(GLUT::GLUT STATIC IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES
    IMPORTED_LOCATION ${freeglut_install}/lib/libglut.a
    INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC
    INTERFACE_INCLUDE_DIRECTORIES ${freeglut_install}/include
    INTERFACE_LINK_LIBRARIES "opengl32;winmm;gdi32")
add_dependencies(GLUT::GLUT freeglut_windows)

# The same program from any checkout at any time: no link time in the PE header,
# and no build path in the objects (a release has no debug information to hold
# one, but a build with -g would).
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

function(quelvane_windows_program target)
    # The icon, from the desktop icons (QUELVANE_ICON_SIZES, the sizes of the
    # files in data/icons/) at the sizes Windows shows: every one up to 48 px,
    # the title bars', lists', the taskbar's and Explorer's, as bitmaps, which
    # every Windows reads; and the largest, for Explorer's large views, kept as
    # PNG (-r), as Windows stores it. All with their alpha.
    find_program(ICOTOOL icotool REQUIRED)
    set(pictures)
    foreach(size IN LISTS QUELVANE_ICON_SIZES)
        if(size LESS_EQUAL 48)
            list(APPEND pictures ${QUELVANE_ICON_DIR}/${size}.png)
        endif()
    endforeach()
    list(GET QUELVANE_ICON_SIZES -1 largest)
    set(large ${QUELVANE_ICON_DIR}/${largest}.png)
    set(icon ${PROJECT_BINARY_DIR}/quelvane.ico)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${ICOTOOL} --create --output=${icon} ${pictures} --raw=${large}
        DEPENDS ${pictures} ${large}
        COMMENT "Windows icon from the desktop icons"
        VERBATIM)
    # What kind of build it is, in the version resource's flags as Windows reads
    # them: a Release build, the one the zip ships, sets none. Any other build
    # type is a variation of the program of the same version (VS_FF_SPECIALBUILD,
    # with the build type as its SpecialBuild string), and one with debug
    # information or without optimisation is a debug build too (VS_FF_DEBUG).
    string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
    if(build_type STREQUAL "RELEASE")
        set(QUELVANE_FILE_FLAGS 0)
        set(QUELVANE_SPECIAL_BUILD "")
    else()
        set(QUELVANE_FILE_FLAGS VS_FF_SPECIALBUILD)
        if(NOT build_type STREQUAL "MINSIZEREL")
            string(APPEND QUELVANE_FILE_FLAGS "|VS_FF_DEBUG")
        endif()
        set(special "${CMAKE_BUILD_TYPE} build")
        if(build_type STREQUAL "")
            set(special "Build without a build type")
        endif()
        set(QUELVANE_SPECIAL_BUILD "VALUE \"SpecialBuild\", \"${special}\"")
    endif()
    # The version resource, and the icon under the name freeglut loads for its
    # window class (GLUT_ICON), so the title bar and the taskbar show it too; it
    # is the program's only icon group, so Explorer shows the same.
    set(resources ${PROJECT_BINARY_DIR}/quelvane.rc)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/quelvane.rc.in ${resources} @ONLY)
    set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${icon})
    target_sources(${target} PRIVATE ${resources})
    # Nothing beyond the DLLs every Windows has: the C++ and GCC runtimes and
    # freeglut go into the program itself; a console program, so that the
    # report and the credits show in its console; no symbols in a release.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -mconsole
                        $<$<CONFIG:Release>:-s>)

    # Installed as a folder of its own, to unpack anywhere and start from there:
    # the program, a README for Windows users, the licence, and the notice of
    # freeglut, which the program holds. The release's zip is this folder with
    # the notices of the compiler's runtimes (release/windows-zip).
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt.in README.txt @ONLY)
    install(TARGETS ${target} RUNTIME DESTINATION .)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
    install(FILES ${QUELVANE_FREEGLUT_SOURCE}/COPYING DESTINATION licenses RENAME freeglut.txt)
endfunction()
