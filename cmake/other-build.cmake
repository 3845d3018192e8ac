# Another preset's build of this source that a tree uses but never builds itself
# (the platforms preset's suites run the windows and arm64 builds' programs, the
# release zips the windows build): each in its own folder, built by its own
# preset first, as scripts/test does and the README says.
include_guard(GLOBAL)

# quelvane_other_build(PRESET): the build of PRESET, in the folder that the cache
# path QUELVANE_<PRESET>_BUILD names (CMakePresets.json gives the preset's own).
# Its programs, as that build exports them, become imported targets of the
# calling folder, built::quelvane and so on; a folder that holds no such build
# stops the configure, naming the commands that make it. The tree is configured
# again whenever that build is. QUELVANE_<PRESET>_CHECK is the command that
# fails, saying so and naming the command to run, where the build is missing
# or older than the source it was built from, for a test fixture or a build
# step to run before anything uses the programs.
function(quelvane_other_build preset)
    string(TOUPPER ${preset} name)
    set(QUELVANE_${name}_BUILD "" CACHE PATH "The ${preset} preset's build, which this tree uses")
    set(folder ${QUELVANE_${name}_BUILD})
    set(check ${CMAKE_COMMAND} -DBUILD=${folder} -DPRESET=${preset}
        -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-other-build.cmake)
    if(NOT EXISTS ${folder}/built-programs.cmake)
        execute_process(COMMAND ${check} ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE "^CMake Error at [^\n]*\n *" "" why "${why}")
        string(REGEX REPLACE "\n *" " " why "${why}")
        message(FATAL_ERROR "${why}")
    endif()
    include(${folder}/built-programs.cmake)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/built-programs.cmake)
    set(QUELVANE_${name}_CHECK ${check} PARENT_SCOPE)
endfunction()
