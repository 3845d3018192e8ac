# The Windows program: linked statically against the freeglut built for Windows
# (scripts/package windows), a console program with an icon and version resource.
# Included from the top-level CMakeLists.txt in place of the Linux GLUT, before
# any target; quelvane_windows_program(quelvane) then dresses the program.

# freeglut's own CMake package, found under the roots the preset adds to the
# toolchain's: its static library brings FREEGLUT_STATIC and the Windows
# libraries it needs (opengl32, winmm, gdi32).
find_package(FreeGLUT CONFIG REQUIRED)
add_library(GLUT::GLUT ALIAS FreeGLUT::freeglut_static)

# The same program from any checkout at any time: no link time in the PE header,
# and no build path in the objects (a release has no debug information to hold
# one, but a build with -g would).
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

function(quelvane_windows_program target)
    # The icon, from the desktop icons at the sizes Windows shows: 16 and 32 px
    # in title bars, lists and the taskbar, 48 in Explorer, 256 in its large
    # views. All with their alpha; the 256 px image stays PNG (-r), as Windows
    # stores it, the smaller ones become bitmaps, which every Windows reads.
    find_program(ICOTOOL icotool REQUIRED)
    set(pictures)
    foreach(size 16 32 48)
        list(APPEND pictures ${PROJECT_SOURCE_DIR}/data/icons/org.example.ondrel_brastel.quelvane-${size}.png)
    endforeach()
    set(large ${PROJECT_SOURCE_DIR}/data/icons/org.example.ondrel_brastel.quelvane-256.png)
    set(icon ${PROJECT_BINARY_DIR}/quelvane.ico)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${ICOTOOL} --create --output=${icon} ${pictures} --raw=${large}
        DEPENDS ${pictures} ${large}
        COMMENT "Windows icon from the desktop icons"
        VERBATIM)
    # The version resource, and the icon under the name freeglut loads for its
    # window class (GLUT_ICON), so the title bar and the taskbar show it too; it
    # is the program's only icon group, so Explorer shows the same.
    set(resources ${PROJECT_BINARY_DIR}/quelvane.rc)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/quelvane.rc.in ${resources} @ONLY)
    set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${icon})
    target_sources(${target} PRIVATE ${resources})
    # Nothing beyond the DLLs every Windows has: the C++ and GCC runtimes and
    # freeglut go into the program itself; a console program, so that the
    # report and the credits show in its console; no symbols in a release.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -mconsole
                        $<$<CONFIG:Release>:-s>)
endfunction()
