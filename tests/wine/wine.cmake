# The one suite on quelvane.exe from the zip, under Wine: the Windows row of the
# table of builds, what it needs made (the windows preset's build of this
# source, and a booted Wine prefix, which a fixture makes once a run), and the
# checks of Wine itself. Included by
# tests/CMakeLists.txt with QUELVANE_PLATFORM_TESTS (the platforms preset).
set(windows_dir ${CMAKE_CURRENT_BINARY_DIR}/wine)

# The windows preset's own build of this source, in a folder of this tree, made
# with this tree's build: the zip, and the program through which the suite
# reads the viewer's exit code.
add_custom_target(windows_zip ALL
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${windows_dir}/build --preset windows
    COMMAND ${CMAKE_COMMAND} --build ${windows_dir}/build --target zip quelvane_exit_code
    VERBATIM)

# Debian's wine64 (no /usr/bin/wine without `wine`) and its server; no dialogs
# (no offer of Mono or Gecko), no menu entries or file associations written
# into the user's home (winemenubuilder), and of Wine's messages only its
# errors, so that a viewer Wine gives up on says why on standard error, without
# the notes of what Wine leaves unimplemented.
set(WINE /usr/lib/wine/wine64)
set(WINE_SERVER /usr/lib/wine/wineserver)
# (A semicolon in a CMake list is $<SEMICOLON>, which the description spells out.)
set(WINE_QUIET WINEDEBUG=fixme-all "WINEDLLOVERRIDES=mscoree,mshtml=$<SEMICOLON>winemenubuilder.exe=d")
# A booted Wine prefix with the zip unpacked in it, which each viewer gets a copy
# of; booting takes Wine a while, so it is done once a run by a fixture.
set(WINE_PREFIX_TEMPLATE ${windows_dir}/wine-template)
set(WINDOWS_PROGRAM ${WINE_PREFIX_TEMPLATE}/drive_c/Quelvane/quelvane.exe)
cmake_path(GET WINDOWS_PROGRAM FILENAME windows_program_name)
set(WINDOWS_EXIT_CODE ${windows_dir}/build/quelvane_exit_code.exe ${windows_program_name})

# The report's strings are the host probe's, since Wine hands the program the
# same Mesa through GLX; the console's text is the C runtime's text mode, and
# Windows' C runtime writes into a pipe as it goes. Under Openbox only: Wine's
# pop-up menus take clicks only under a window manager, as every Windows desktop
# has one. Windows closes the window on alt+F4. Wine puts the client area where
# Windows would, inside a Windows frame at 100, 100, and Openbox frames that:
# how far in depends on Wine's own frame metrics, 3 and 3 pixels in Wine 8, 3
# and 10 in Wine 10. Wine starts without TMPDIR: Wine 10 aborts as it starts
# ("free(): invalid pointer") wherever TMPDIR is set, even to /tmp. No signals
# on Windows. Wine may kill a program still finishing its exit, so the exit code
# is the one Windows reports (exit_code.cpp).
quelvane_e2e_build(windows
    COMMAND env -u TMPDIR ${WINE} ${WINDOWS_PROGRAM}
    PROBE $<TARGET_FILE:quelvane_gl_strings>
    LINE_ENDS crlf PIPE unbuffered PATIENCE 80 # Wine starts a Windows user land around the program
    DESKTOPS Openbox FRAME_CORNER 100 100 FRAME_REACH 10
    SYSTEM_KEYS alt+F4
    ENVIRONMENT ${WINE_QUIET}
    WINE_PREFIX_TEMPLATE ${WINE_PREFIX_TEMPLATE} WINE_SERVER ${WINE_SERVER}
    EXIT_CODE env -u TMPDIR ${WINE} ${WINDOWS_EXIT_CODE}
    SOURCES wine/wine_test.cpp
    LEAVE_OUT ${HOST_ONLY_TESTS} Startup.AnInterrupt* WineTemplate.*
    PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 900)

add_test(NAME windows.WineTemplate.Create
    COMMAND quelvane_e2e_windows_tests --gtest_filter=WineTemplate.Create)
set_tests_properties(windows.WineTemplate.Create PROPERTIES
    LABELS windows FIXTURES_SETUP wine_prefix TIMEOUT 600)
add_test(NAME windows.WineTemplate.Remove
    COMMAND quelvane_e2e_windows_tests --gtest_filter=WineTemplate.Remove)
set_tests_properties(windows.WineTemplate.Remove PROPERTIES
    LABELS windows FIXTURES_CLEANUP wine_prefix)

# What a host may do to a program under Wine, at will, for the checks that the
# viewer still starts and ends as it should: make its exit slow, and map a page
# of its own where Windows programs find their shared user data.
add_library(quelvane_slow_exit MODULE ${CMAKE_CURRENT_LIST_DIR}/slow_exit.cpp)
add_library(quelvane_shared_data_page MODULE ${CMAKE_CURRENT_LIST_DIR}/shared_data_page.cpp)
add_dependencies(quelvane_e2e_windows_tests quelvane_slow_exit quelvane_shared_data_page)
target_compile_definitions(quelvane_e2e_windows_tests PRIVATE
    SLOW_EXIT_LIBRARY="$<TARGET_FILE:quelvane_slow_exit>"
    SHARED_DATA_PAGE_LIBRARY="$<TARGET_FILE:quelvane_shared_data_page>"
    WINDOWS_ZIP="${windows_dir}/build/zip/${QUELVANE_WINDOWS_ZIP}"
    QUELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
