# Shared by the scripts: installs the Debian packages that are missing, builds
# with the default preset, and shows the viewer on a private X server.

# Debian packages needed to build the viewer and its tests (python3 reads the
# benchmark's JSON).
BUILD_PACKAGES=(cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libx11-dev libgtest-dev python3)
# Debian's tools that build the package from debian/ (scripts/package adds the
# Build-Depends of debian/control).
PACKAGE_TOOLS=(build-essential dpkg-dev debhelper)
# And those that check the package: lintian, hardening-check, AppStream and the
# desktop entry's validators, dpkg-deb's contents (scripts/test's package tests).
PACKAGE_CHECKERS=(lintian devscripts binutils appstream desktop-file-utils groff-base file)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            printf '%s\n' "$package"
    done
}

# install_missing PACKAGE...: apt-get as root, through sudo otherwise, or says what to run.
install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    local apt=(apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing packages. As root, install them with:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
        apt=(sudo apt-get)
    fi
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# build_depends CONTROL: the packages named in its Build-Depends, the first of
# each alternative, without versions, architectures or profiles; debhelper for
# its compat level.
build_depends() {
    awk 'on && /^[^ \t]/ { exit } /^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, "") } on' "$1" |
        tr ',' '\n' | sed -e 's/|.*//' -e 's/[([<].*//' -e 's/:.*//' -e 's/[[:space:]]//g' |
        sed -e '/^$/d' -e 's/^debhelper-compat$/debhelper/'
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

build_default() {
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$(nproc)"
}

VIEWER_TITLE='^Quelvane \(Brastel Ondrel\)$' # a pattern for xdotool's --name

# start_private_display: starts Xvfb on a free display it picks itself and points
# DISPLAY at it. stop_private_display, from the caller's EXIT trap, ends it, and
# the viewer too if the caller kept its pid in viewer_pid.
start_private_display() {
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
