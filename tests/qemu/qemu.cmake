# The one suite on the arm64 program, under qemu's user-mode emulator: the arm64
# row of the table of builds and the build it drives, the arm64 preset's
# (build/arm64), which this tree's build brings up to date. That build extracts
# Debian's arm64 libraries of the machine's release into a sysroot of its own
# (cmake/cross-build.cmake), links the viewer and the GL probe against them, and
# qemu loads the same libraries from there, arm64 Mesa among them. Included by
# tests/CMakeLists.txt with QUELVANE_PLATFORM_TESTS (the platforms preset).
include(${PROJECT_SOURCE_DIR}/cmake/preset-build.cmake)
quelvane_preset_build(arm64)
set(arm64_dir ${PROJECT_SOURCE_DIR}/build/arm64)
set(ARM64_SYSROOT ${arm64_dir}/sysroot)

# qemu-aarch64-static looks up every file an arm64 program opens in the sysroot
# first: its libraries, Mesa's driver, the dynamic loader itself. One test at a
# time, even under ctest -j: with several emulated viewers sharing a small
# machine's cores, a menu window freeglut has just mapped now and then never
# shows what is drawn in it (it stays black while the viewer's own window keeps
# turning), and the menu tests fail on it.
set(ARM64_RUNNER qemu-aarch64-static -L ${ARM64_SYSROOT})
quelvane_e2e_build(arm64
    COMMAND ${ARM64_RUNNER} ${arm64_dir}/viewer/$<TARGET_FILE_NAME:quelvane>
    PROBE ${ARM64_RUNNER} ${arm64_dir}/viewer/$<TARGET_FILE_NAME:quelvane_gl_strings>
    LINE_ENDS lf PIPE buffered PATIENCE 120 # an emulated program starts and draws several times slower
    DESKTOPS Bare Openbox FRAME_CORNER 100 100 FRAME_REACH 0
    LEAVE_OUT ${HOST_ONLY_TESTS}
    PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)
add_dependencies(quelvane_e2e_arm64_tests arm64_build)
