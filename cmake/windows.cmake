# The Windows program: linked statically against freeglut built for Windows within
# this build, a console program with an icon and version resource, installed as
# a folder of its own.
# Included from the top-level CMakeLists.txt in place of the Linux GLUT, before
# any target; quelvane_windows_program(quelvane) then dresses the program.
include(ExternalProject)

# freeglut from Debian's source package of the machine's release, the version
# `apt-get source` fetches, asked once a build tree through an apt
# configuration of the build's own, which lists the machine's archives as
# source entries with their keys (machine/apt-entries) and leaves the system's
# apt as it is: read after the system's configuration (apt-get -c), so that it
# wins, and without the system's hooks on update, which would refresh caches
# of the system's own (AppStream, PackageKit) from these lists. The fetched
# source and the library built from it stay under the checkout's build/ for
# each version, so that a fresh build tree fetches nothing again.
set(QUELVANE_FREEGLUT_CACHE ${PROJECT_SOURCE_DIR}/build/freeglut-windows CACHE PATH
    "Where freeglut's fetched source and its Windows build are kept, a folder a version")
set(apt_dir ${QUELVANE_FREEGLUT_CACHE}/apt)
set(apt_conf ${apt_dir}/apt.conf)
if(NOT QUELVANE_FREEGLUT_VERSION)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/machine/debian-release machine
        OUTPUT_VARIABLE codename OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(MAKE_DIRECTORY ${apt_dir}/lists/partial ${apt_dir}/cache/archives/partial
        ${apt_dir}/sources.list.d)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/machine/apt-entries ${codename} deb-src
        OUTPUT_FILE ${apt_dir}/sources.list.d/sources.sources COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE ${apt_dir}/sources.list "")
    file(WRITE ${apt_conf} "#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
Dir::Etc::SourceList \"${apt_dir}/sources.list\";
Dir::Etc::SourceParts \"${apt_dir}/sources.list.d\";
Dir::State::Lists \"${apt_dir}/lists\";
Dir::Cache \"${apt_dir}/cache\";
Dir::Cache::pkgcache \"\";
Dir::Cache::srcpkgcache \"\";
")
    execute_process(COMMAND apt-get -c ${apt_conf} -q update
        OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "apt-get update for freeglut's source failed:\n${log}")
    endif()
    # The .dsc that apt-get source fetches when asked for no version names it.
    execute_process(COMMAND apt-get -c ${apt_conf} -q source --print-uris freeglut
        OUTPUT_VARIABLE uris COMMAND_ERROR_IS_FATAL ANY)
    if(NOT uris MATCHES " freeglut_([^ ]+)[.]dsc ")
        message(FATAL_ERROR "apt knows no source package freeglut:\n${uris}")
    endif()
    set(QUELVANE_FREEGLUT_VERSION ${CMAKE_MATCH_1} CACHE STRING
        "freeglut's Debian source version that the Windows program is built with")
endif()
set(freeglut_dir ${QUELVANE_FREEGLUT_CACHE}/${QUELVANE_FREEGLUT_VERSION})
set(FREEGLUT_SOURCE_DIR ${freeglut_dir}/source/freeglut)
set(freeglut_install ${freeglut_dir}/install)
# A static library with GL/glut.h as on Linux, built with the viewer's toolchain;
# no build path goes into it.
ExternalProject_Add(freeglut_windows
    PREFIX ${PROJECT_BINARY_DIR}/freeglut
    DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DAPT_CONF=${apt_conf} -DVERSION=${QUELVANE_FREEGLUT_VERSION}
        -DDIR=${freeglut_dir}/source -P ${CMAKE_CURRENT_LIST_DIR}/freeglut-source.cmake
    UPDATE_COMMAND ""
    SOURCE_DIR ${FREEGLUT_SOURCE_DIR}
    BINARY_DIR ${freeglut_dir}/build
    INSTALL_DIR ${freeglut_install}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
        -DCMAKE_BUILD_TYPE=Release
        -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON
        -DFREEGLUT_BUILD_DEMOS=OFF
        "-DCMAKE_C_FLAGS=-ffile-prefix-map=${FREEGLUT_SOURCE_DIR}/= -ffile-prefix-map=${freeglut_dir}/build/="
        -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    BUILD_BYPRODUCTS ${freeglut_install}/lib/libglut.a
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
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
    install(FILES ${FREEGLUT_SOURCE_DIR}/COPYING DESTINATION licenses RENAME freeglut.txt)
endfunction()
