# Cross-compiling for 64-bit ARM Linux with Debian's cross toolchain
# (crossbuild-essential-arm64), against Debian's arm64 libraries of the
# machine's release in a sysroot of the build's own: the libraries that
# debian/control's Build-Depends name (its -dev packages), the C library's, and
# Mesa's software driver, which qemu-aarch64-static loads the programs with.
# mmdebstrap extracts them there, with their dependencies, from the machine's
# own archives, once a sysroot: the machine gets no foreign architecture.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLE})

get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
execute_process(COMMAND ${source_dir}/machine/debian-release machine
    OUTPUT_VARIABLE codename OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QUELVANE_ARM64_SYSROOT ${source_dir}/build/arm64-sysroot/${codename} CACHE PATH
    "Where Debian's arm64 libraries for the arm64 build are extracted")
# The compiler's checks read this file again in projects of their own: the same
# sysroot there.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUELVANE_ARM64_SYSROOT)
# Read again for every check the compiler gets: the sysroot is made once.
if(NOT EXISTS ${QUELVANE_ARM64_SYSROOT}/.complete)
    # The Build-Depends as python3-debian reads them, Debian's own reader of the
    # format, from the machine's Python (the python3 on PATH may be another).
    execute_process(COMMAND /usr/bin/python3 -c [=[
import sys
from debian.deb822 import Deb822, PkgRelation
with open(sys.argv[1], encoding="utf-8") as control:
    source = next(Deb822.iter_paragraphs(control))
names = [relation[0]["name"] for relation in PkgRelation.parse_relations(source["Build-Depends"])]
print(",".join(name for name in names if name.endswith("-dev")))
]=] ${source_dir}/debian/control
        OUTPUT_VARIABLE libraries OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(include ${libraries},libc6-dev,libgl1-mesa-dri)
    message(STATUS "Extracting Debian ${codename}'s arm64 ${include} into ${QUELVANE_ARM64_SYSROOT}")
    file(REMOVE_RECURSE ${QUELVANE_ARM64_SYSROOT}.part)
    execute_process(
        COMMAND ${source_dir}/machine/apt-entries ${codename}
        COMMAND mmdebstrap --mode=chrootless --variant=extract --architectures=arm64
            --include=${include} ${codename} ${QUELVANE_ARM64_SYSROOT}.part -
        OUTPUT_VARIABLE log ERROR_VARIABLE log RESULTS_VARIABLE results)
    if(NOT results MATCHES "^0;0$")
        message(FATAL_ERROR "mmdebstrap could not extract the arm64 libraries:\n${log}")
    endif()
    # Debian 13's packages keep everything under /usr, and the links from / to
    # it come with a system that is installed, not with packages extracted:
    # the programs ask for their loader as /lib/ld-linux-aarch64.so.1.
    foreach(folder bin lib sbin)
        if(NOT EXISTS ${QUELVANE_ARM64_SYSROOT}.part/${folder})
            file(CREATE_LINK usr/${folder} ${QUELVANE_ARM64_SYSROOT}.part/${folder} SYMBOLIC)
        endif()
    endforeach()
    file(REMOVE_RECURSE ${QUELVANE_ARM64_SYSROOT})
    file(RENAME ${QUELVANE_ARM64_SYSROOT}.part ${QUELVANE_ARM64_SYSROOT})
    file(TOUCH ${QUELVANE_ARM64_SYSROOT}/.complete)
endif()
set(CMAKE_SYSROOT ${QUELVANE_ARM64_SYSROOT})

# Libraries and headers of the sysroot only, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
