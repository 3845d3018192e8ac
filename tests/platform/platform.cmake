# platform, included by tests/CMakeLists.txt with QUELVANE_PLATFORM_TESTS (the
# platforms preset): what the one suite (tests/e2e) needs to drive the Windows
# and arm64 builds, each made by a target of this tree and built by a fixture
# once a run; their rows of the table of builds are in tests/CMakeLists.txt, and
# their checks of their own (windows_test.cpp, arm64_test.cpp) are compiled
# into their suite programs.

# --- Windows: quelvane.exe from its zip, under Wine -------------------------------
set(windows_dir ${CMAKE_CURRENT_BINARY_DIR}/platform/windows)
# The windows preset's own build of this source, in a folder of this tree: the
# zip, and the program through which the suite reads the viewer's exit code.
add_custom_target(windows_zip
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${windows_dir}/build --preset windows
    COMMAND ${CMAKE_COMMAND} --build ${windows_dir}/build --target zip quelvane_exit_code
    VERBATIM)
add_test(NAME windows.Zip COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target windows_zip)
set_tests_properties(windows.Zip PROPERTIES
    LABELS windows FIXTURES_SETUP windows_zip TIMEOUT 1800)

# Debian's wine64 (no /usr/bin/wine without `wine`) and its server; no dialogs
# (no offer of Mono or Gecko), and of Wine's messages only its errors, so that
# a viewer Wine gives up on says why on standard error, without the notes of
# what Wine leaves unimplemented.
set(WINE /usr/lib/wine/wine64)
set(WINE_SERVER /usr/lib/wine/wineserver)
set(WINE_QUIET WINEDEBUG=fixme-all WINEDLLOVERRIDES=mscoree,mshtml=)
# A booted Wine prefix with the zip unpacked in it, which each viewer gets a copy
# of; booting takes Wine a while, so it is done once a run by a fixture.
set(WINE_PREFIX_TEMPLATE ${windows_dir}/wine-template)
set(WINDOWS_PROGRAM ${windows_dir}/wine-template/drive_c/Quelvane/quelvane.exe)
cmake_path(GET WINDOWS_PROGRAM FILENAME windows_program_name)
set(WINDOWS_EXIT_CODE ${windows_dir}/build/quelvane_exit_code.exe ${windows_program_name})
add_test(NAME windows.WineTemplate.Create
    COMMAND quelvane_e2e_windows_tests --gtest_filter=WineTemplate.Create)
set_tests_properties(windows.WineTemplate.Create PROPERTIES
    LABELS windows FIXTURES_REQUIRED windows_zip FIXTURES_SETUP wine_prefix TIMEOUT 600)
add_test(NAME windows.WineTemplate.Remove
    COMMAND quelvane_e2e_windows_tests --gtest_filter=WineTemplate.Remove)
set_tests_properties(windows.WineTemplate.Remove PROPERTIES
    LABELS windows FIXTURES_CLEANUP wine_prefix)

# What a host may do to a program under Wine, at will, for the checks that the
# viewer still starts and ends as it should: make its exit slow, and map a page
# of its own where Windows programs find their shared user data.
add_library(quelvane_slow_exit MODULE ${CMAKE_CURRENT_LIST_DIR}/slow_exit.cpp)
add_library(quelvane_shared_data_page MODULE ${CMAKE_CURRENT_LIST_DIR}/shared_data_page.cpp)

# What the Windows checks look at: the zip, the folders of their own, the source,
# and those libraries.
function(windows_test_definitions target)
    add_dependencies(${target} quelvane_slow_exit quelvane_shared_data_page)
    target_compile_definitions(${target} PRIVATE
        SLOW_EXIT_LIBRARY="$<TARGET_FILE:quelvane_slow_exit>"
        SHARED_DATA_PAGE_LIBRARY="$<TARGET_FILE:quelvane_shared_data_page>"
        WINDOWS_BUILD="${windows_dir}/build"
        QUELVANE_PROJECT_NAME="${PROJECT_NAME}"
        QUELVANE_VERSION="${PROJECT_VERSION}"
        QUELVANE_APP_ID="${QUELVANE_APP_ID}"
        PLATFORM_WORK_DIR="${windows_dir}/work"
        QUELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# --- arm64: the package cross-built, and its program under qemu -------------------
set(arm64_dir ${CMAKE_CURRENT_BINARY_DIR}/platform/arm64)
# The package as it ships, cross-built from its source package in a throw-away
# root (cmake/debian-package), and its program unpacked from it.
add_custom_target(arm64_package
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/debian-package ${PROJECT_SOURCE_DIR} ${arm64_dir}/package arm64
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${arm64_dir}/unpacked
    COMMAND dpkg-deb -x ${arm64_dir}/package/${PROJECT_NAME}_${PROJECT_VERSION}_arm64.deb ${arm64_dir}/unpacked
    VERBATIM)
# The arm64 libraries the program and its GL probe load, arm64 Mesa among them,
# in a root of the machine's release kept as a folder, and the probe built there
# with the arm64 preset: the machine itself gets no foreign architecture.
add_custom_target(arm64_runtime
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/arm64-runtime ${PROJECT_SOURCE_DIR} ${arm64_dir}/runtime
    VERBATIM)
add_test(NAME arm64.Package COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target arm64_package)
add_test(NAME arm64.Runtime COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target arm64_runtime)
set_tests_properties(arm64.Package arm64.Runtime PROPERTIES
    LABELS arm64 FIXTURES_SETUP arm64 TIMEOUT 1800)
set(ARM64_RUNNER qemu-aarch64-static -L ${arm64_dir}/runtime)
set(ARM64_PROGRAM ${arm64_dir}/unpacked/usr/bin/$<TARGET_FILE_NAME:quelvane>)
set(ARM64_PROBE ${arm64_dir}/runtime/probe/$<TARGET_FILE_NAME:quelvane_gl_strings>)

# What the arm64 package's checks look at, and where their tools' files go.
function(arm64_test_definitions target)
    target_compile_definitions(${target} PRIVATE
        ARM64_PACKAGE_DIR="${arm64_dir}/package"
        ARM64_WORK_DIR="${arm64_dir}/work"
        QUELVANE_PROJECT_NAME="${PROJECT_NAME}"
        QUELVANE_VERSION="${PROJECT_VERSION}"
        QUELVANE_COMMAND="$<TARGET_FILE_NAME:quelvane>")
endfunction()
