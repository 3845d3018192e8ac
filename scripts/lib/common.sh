# Shared by the scripts: the Debian packages each job needs, installing those
# that are missing, and showing the viewer on a private X server. Whatever they
# write goes under build/, temporary files too (build/tmp).

# Debian packages needed to build and show the viewer alone (dpkg-dev reads the
# changelog's release for the manual and the metainfo).
VIEWER_PACKAGES=(cmake g++ make pkg-config dpkg-dev freeglut3-dev libglu1-mesa-dev libx11-dev libgl1-mesa-dri)
# What makes the Debian package: its source package from the files git does not
# ignore, and the throw-away root of the release that builds it (cmake/debian-root).
PACKAGE_PACKAGES=(git dpkg-dev mmdebstrap distro-info python3-debian util-linux)
# The Windows build: the compiler (the win32 thread model, which needs no
# winpthreads), dpkg-source to unpack freeglut's source package, icotool for the
# icon, python3 and python3-debian for the zip and the runtimes' notices.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-win32 cmake make dpkg-dev icoutils python3 python3-debian)
# And what the tests need: GoogleTest and Google Benchmark, Xvfb and the X tools
# that drive the viewer, Openbox, pictures, the French locale's source, clang-tidy,
# and Debian's tools that check the package: lintian, hardening-check, AppStream's
# and the desktop entry's validators, dpkg-deb, autopkgtest and piuparts; and man
# with the pages the manual's SEE ALSO names, X(7) from xorg-docs-core (xvfb has Xvfb(1)).
TEST_PACKAGES=("${VIEWER_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" libgtest-dev libbenchmark-dev
    python3 xvfb xauth xdotool x11-utils x11-apps imagemagick openbox locales clang-tidy
    lintian devscripts binutils appstream desktop-file-utils groff-base file autopkgtest piuparts
    man-db xorg-docs-core)
# The platforms' runtimes: Wine with the X and OpenGL libraries it loads for the
# program's window, and Wine's preloader, which keeps the addresses Windows
# programs need free of the host's own mappings (without it, a start now and
# then finds its heap there and gives up); reprotest with what its variations
# use for the zip; qemu's user-mode emulator for the arm64 program, with
# Debian's cross toolchain, whose tools read the arm64 package (the arm64
# libraries themselves are a root's: tests/platform/arm64-runtime).
PLATFORM_PACKAGES=("${WINDOWS_PACKAGES[@]}" wine64 wine64-preloader libgl1 libxrender1 libxrandr2
    libxi6 libxcursor1 libxfixes3 libxinerama1 libxxf86vm1 libxcomposite1
    reprotest faketime disorderfs fuse3 locales-all diffoscope-minimal
    qemu-user-static crossbuild-essential-arm64)

# The folder for temporary files of the scripts and of everything they start.
private_tmp() {
    mkdir -p build/tmp
    TMPDIR=$(cd build/tmp && pwd -P)
    export TMPDIR
}

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            printf '%s\n' "$package"
    done | awk '!seen[$0]++' # each once, in the order given
}

# install_missing PACKAGE...: installs those of them that are missing, as root or
# through sudo, with apt's whole output in build/logs/apt.log, printing one line
# that says what it installs, and the log's end if it fails. Without root or
# sudo it says what to run as root instead.
install_missing() {
    local missing log sudo=() apt=(apt-get -o DPkg::Lock::Timeout=600)
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Installing ${missing[*]} needs root. As root, run:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    mkdir -p build/logs
    log=$(cd build/logs && pwd -P)/apt.log
    echo "Installing ${missing[*]} (apt's output: build/logs/apt.log)"
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
        '"$@" update -q && "$@" install -y -q --no-install-recommends '"${missing[*]}" \
        sh "${apt[@]}" >>"$log" 2>&1; then
        echo "apt-get failed; the end of build/logs/apt.log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

# build_viewer: the viewer alone, without the tests or the benchmark, in
# build/viewer; prints the program's path, as CMake names it.
build_viewer() {
    cmake --preset viewer >/dev/null
    cmake --build --preset viewer -j "$(nproc)" >/dev/null
    cat build/viewer/program
}

VIEWER_TITLE='^Quelvane \(Brastel Ondrel\)$' # a pattern for xdotool's --name

# start_private_display: starts Xvfb on a free display it picks itself and points
# DISPLAY at it. stop_private_display, from the caller's EXIT trap, ends it, and
# the viewer too if the caller kept its pid in viewer_pid.
start_private_display() {
    private_tmp
    private_dir=$(mktemp -d)
    exec 3>"$private_dir/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$private_dir/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$private_dir/display")"
}

stop_private_display() {
    [ -n "${viewer_pid:-}" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "${private_dir:-}"
}

# viewer_window: waits for the viewer's window to show and prints its id.
viewer_window() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$VIEWER_TITLE" 2>/dev/null | head -n 1 | grep . && return 0
        sleep 0.1
    done
    echo "The viewer's window did not appear." >&2
    return 1
}
