# The one suite on quelvane.exe under Wine: the Windows row of the table of
# builds, its runtime (wine_runtime.cpp), what it needs made (the windows
# preset's build of this source, the program that reads a viewer's exit code,
# and a booted Wine prefix with the program installed in it, which a fixture
# makes once a run), and the checks of Wine itself. Included by
# tests/CMakeLists.txt with QUELVANE_PLATFORM_TESTS (the platforms preset).
set(windows_dir ${CMAKE_CURRENT_BINARY_DIR}/wine)

# The windows preset's build (build/windows), which this tree's build brings up
# to date; and, with its toolchain, the reader of exit codes, a Windows program
# of the suite's own that never goes into that build or the zip.
include(${PROJECT_SOURCE_DIR}/cmake/preset-build.cmake)
quelvane_preset_build(windows)
set(WINDOWS_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/windows)
ExternalProject_Add(wine_exit_code
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/exit-code
    BINARY_DIR ${windows_dir}/exit-code
    PREFIX ${windows_dir}/exit-code-steps
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
        -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_OUTPUT_ON_FAILURE TRUE)

# Debian's wine64 (no /usr/bin/wine without `wine`) and its server; no dialogs
# (no offer of Mono or Gecko), no menu entries or file associations written
# into the user's home (winemenubuilder), and of Wine's messages only its
# errors, so that a viewer Wine gives up on says why on standard error, without
# the notes of what Wine leaves unimplemented.
set(WINE /usr/lib/wine/wine64)
set(WINE_SERVER /usr/lib/wine/wineserver)
# (A semicolon in a CMake list is $<SEMICOLON>, which the description spells out.)
set(WINE_QUIET WINEDEBUG=fixme-all "WINEDLLOVERRIDES=mscoree,mshtml=$<SEMICOLON>winemenubuilder.exe=d")
# A booted Wine prefix with the Windows build installed in it, as a user unpacks
# the zip, which each viewer gets a copy of; booting takes Wine a while, so it is
# done once a run by a fixture.
set(WINE_PREFIX_TEMPLATE ${windows_dir}/wine-template)
set(WINDOWS_PROGRAM ${WINE_PREFIX_TEMPLATE}/drive_c/Quelvane/quelvane.exe)

# The report's strings are the host probe's, since Wine hands the program the
# same Mesa through GLX; the console's text is the C runtime's text mode, and
# Windows' C runtime writes into a pipe as it goes. Under Openbox only: Wine's
# pop-up menus take clicks only under a window manager, as every Windows desktop
# has one. Windows closes the window on alt+F4. Wine puts the client area where
# Windows would, inside a Windows frame at 100, 100, and Openbox frames that:
# how far in depends on Wine's own frame metrics, 3 and 3 pixels in Wine 8, 3
# and 10 in Wine 10. Wine starts without TMPDIR: Wine 10 aborts as it starts
# ("free(): invalid pointer") wherever TMPDIR is set, even to /tmp. No signals
# on Windows. Wine may kill a program still finishing its exit, so the status is
# the one Windows reports (wine_runtime.cpp).
quelvane_e2e_build(windows
    COMMAND env -u TMPDIR ${WINE} ${WINDOWS_PROGRAM}
    PROBE $<TARGET_FILE:quelvane_gl_strings>
    LINE_ENDS crlf PIPE unbuffered PATIENCE 80 # Wine starts a Windows user land around the program
    DESKTOPS Openbox FRAME_CORNER 100 100 FRAME_REACH 10
    SYSTEM_KEYS alt+F4
    ENVIRONMENT ${WINE_QUIET}
    RUNTIME ${CMAKE_CURRENT_LIST_DIR}/wine_runtime.cpp
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.cpp ${CMAKE_CURRENT_LIST_DIR}/wine_test.cpp
    LEAVE_OUT ${HOST_ONLY_TESTS} Startup.AnInterrupt* WineTemplate.*
    PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 900)
target_compile_definitions(quelvane_e2e_windows_tests PRIVATE
    WINE_PREFIX_TEMPLATE="${WINE_PREFIX_TEMPLATE}"
    WINE_SERVER="${WINE_SERVER}"
    WINE_EXIT_CODE_READER="${windows_dir}/exit-code/quelvane_exit_code.exe")
target_include_directories(quelvane_e2e_windows_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quelvane_e2e_windows_tests PRIVATE X11::X11) # menus placed for Wine
add_dependencies(quelvane_e2e_windows_tests windows_build wine_exit_code)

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
    WINDOWS_BUILD="${WINDOWS_BUILD_DIR}"
    QUELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
