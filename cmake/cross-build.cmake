# A build for another Debian architecture (the arm64 preset), in two steps of
# its own: the sysroot, Debian's libraries of that architecture that the viewer
# is built against and runs on under an emulator, extracted from the machine's
# archives (machine/sysroot); then this same source cross-built in viewer/ with
# that architecture's toolchain file against the sysroot: the viewer and its GL
# probe, as the host's build makes them. Included by the top-level
# CMakeLists.txt in place of the viewer's own build where QUELVANE_CROSS_ARCH
# names the architecture and QUELVANE_CROSS_TOOLCHAIN its toolchain file.
include(ExternalProject)

set(sysroot ${PROJECT_BINARY_DIR}/sysroot)
add_custom_command(OUTPUT ${sysroot}/.complete
    COMMAND ${PROJECT_SOURCE_DIR}/machine/sysroot ${QUELVANE_CROSS_ARCH} ${sysroot}
    DEPENDS ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/machine/sysroot
    COMMENT "Debian's ${QUELVANE_CROSS_ARCH} libraries for the cross build, into ${sysroot}"
    VERBATIM)
add_custom_target(sysroot ALL DEPENDS ${sysroot}/.complete)

ExternalProject_Add(viewer
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/viewer
    PREFIX ${PROJECT_BINARY_DIR}/cross
    DOWNLOAD_COMMAND ""
    UPDATE_COMMAND ""
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${QUELVANE_CROSS_TOOLCHAIN}
        -DCMAKE_SYSROOT=${sysroot}
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DQUELVANE_BUILD_TESTS=OFF
        -DQUELVANE_BUILD_GL_PROBE=ON
        -DQUELVANE_WERROR=${QUELVANE_WERROR}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    DEPENDS sysroot
    LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_OUTPUT_ON_FAILURE TRUE)
