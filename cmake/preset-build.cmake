# The build of another preset of this source, in that preset's own folder, as a
# step of this tree's build: quelvane_preset_build(PRESET) adds the target
# PRESET_build, which configures it once with `cmake --preset PRESET` and builds
# it every time with `cmake --build`, as a person would. The platforms' suites
# and the release's zip reach the Windows and arm64 builds this one way, and
# find their files in build/PRESET, which a second tree building it only brings
# up to date.
include_guard(GLOBAL)
include(ExternalProject)

function(quelvane_preset_build preset)
    ExternalProject_Add(${preset}_build
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_SOURCE_DIR}/build/${preset}
        PREFIX ${PROJECT_BINARY_DIR}/preset-builds/${preset}
        DOWNLOAD_COMMAND ""
        UPDATE_COMMAND ""
        CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> --preset ${preset}
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_OUTPUT_ON_FAILURE TRUE)
endfunction()
