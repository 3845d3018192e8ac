# Shared by the scripts: installs the Debian packages that are missing, builds
# with the default preset, and shows the viewer on a private X server. Whatever
# they write goes under build/, temporary files too (build/tmp).

# Debian packages needed to build and show the viewer alone.
VIEWER_PACKAGES=(cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libx11-dev libgl1-mesa-dri)
# And those its tests need too (python3 reads the benchmark's JSON).
BUILD_PACKAGES=("${VIEWER_PACKAGES[@]}" libgtest-dev python3)
# Debian's tools that build the package from debian/ (scripts/package installs
# the Build-Depends of debian/control through apt-get build-dep).
PACKAGE_TOOLS=(build-essential dpkg-dev debhelper)
# And those that check the package: lintian, hardening-check, AppStream and the
# desktop entry's validators, dpkg-deb's contents, reprotest with what its
# variations and its comparison use (every locale built, so that the second
# build's locale is really in force), and autopkgtest in a Debian root that
# mmdebstrap makes (scripts/test's package tests); and man with the pages that
# the manual's SEE ALSO names, X(7) from xorg-docs-core (xvfb has Xvfb(1)).
PACKAGE_CHECKERS=(lintian devscripts binutils appstream desktop-file-utils groff-base file
    reprotest faketime disorderfs fuse3 locales-all diffoscope-minimal autopkgtest mmdebstrap
    man-db xorg-docs-core)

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

# apt_logged WHAT HINT COMMAND...: runs an apt or dpkg command as root, through
# sudo otherwise, with its whole output in build/logs/apt.log, printing one line
# that says WHAT it does, and the log's end if it fails. Without root or sudo it
# says what to run as root instead (HINT) and exits.
apt_logged() {
    local what=$1 hint=$2 log sudo=()
    shift 2
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "$what: that needs root. As root, run in $(pwd -P):" >&2
            echo "  $hint" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    mkdir -p build/logs
    log=$(cd build/logs && pwd -P)/apt.log
    echo "$what (apt's output: build/logs/apt.log)"
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "$@" >>"$log" 2>&1; then
        echo "apt-get failed; the end of build/logs/apt.log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

# install_missing PACKAGE...: installs those of them that are missing.
install_missing() {
    local missing apt=(apt-get -o DPkg::Lock::Timeout=600)
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    apt_logged "Installing ${missing[*]}" "apt-get update && apt-get install -y ${missing[*]}" \
        sh -c '"$@" update -q && "$@" install -y -q --no-install-recommends '"${missing[*]}" \
        sh "${apt[@]}"
}

# install_build_deps: the Build-Depends of debian/control, as apt-get build-dep
# reads them from the source tree, where any is missing.
install_build_deps() {
    local apt=(apt-get -o DPkg::Lock::Timeout=600) wanted
    # A simulation says what would be installed, as any user and without the lock.
    wanted=$("${apt[@]}" -s --no-install-recommends build-dep ./ 2>/dev/null |
        awk '/^Inst / { printf "%s%s", sep, $2; sep = " " }') || wanted="?"
    [ -z "$wanted" ] && return 0
    [ "$wanted" = "?" ] && wanted="the build dependencies of debian/control"
    apt_logged "Installing $wanted" "apt-get update && apt-get build-dep -y ./" \
        sh -c '"$@" update -q && "$@" build-dep -y -q --no-install-recommends ./' sh "${apt[@]}"
}

# source_files: the files a fresh clone of the checkout has, one a line: the
# tracked ones and new ones git does not ignore, or, outside git, all but builds.
source_files() {
    if command -v git >/dev/null 2>&1 &&
        [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git ls-files -co --exclude-standard | while IFS= read -r file; do
            if [ -f "$file" ]; then printf '%s\n' "$file"; fi # not the deleted ones
        done
    else
        find . \( -name .git -o -path ./build -o -path './build-*' \) -prune -o -type f -print |
            sed 's|^\./||' | LC_ALL=C sort
    fi
}

# copy_source DIR: the files a fresh clone has, copied into DIR with the modes
# such a clone has under the usual mask, whatever this checkout's or this
# shell's mask: a source package keeps the modes of the copy.
copy_source() {
    (
        umask 022
        mkdir -p "$1"
        source_files | tar -cf - --verbatim-files-from -T - |
            tar -xf - --no-same-permissions -C "$1"
    )
}

# build_viewer: the viewer alone, without the tests or the benchmark, in build/viewer.
build_viewer() {
    cmake --preset viewer >/dev/null
    cmake --build --preset viewer -j "$(nproc)" >/dev/null
}

build_default() {
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$(nproc)"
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
