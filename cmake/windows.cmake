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
    # The icon, from the desktop icons at all their sizes.
    find_program(ICOTOOL icotool REQUIRED)
    file(GLOB pictures ${PROJECT_SOURCE_DIR}/data/icons/*.png)
    set(icon ${PROJECT_BINARY_DIR}/quelvane.ico)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${ICOTOOL} --create --output=${icon} ${pictures}
        DEPENDS ${pictures}
        COMMENT "Windows icon from the desktop icons"
        VERBATIM)
    # The version resource, and the icon as the program's first.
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
