# shellcheck shell=bash
# Shared by the scripts: the Debian packages each job needs, installing those
# that are missing; the subordinate ids that sbuild, autopkgtest and mmdebstrap
# need; and showing the viewer on a private X server. Whatever they write goes
# under build/, temporary files too (build/tmp).

# The package lists, each beside what it serves, one package a line with a
# comment on why: the tests of the program, of the Windows and arm64 builds
# and of the release. The viewer's own build needs what debian/control's
# Build-Depends name, which apt reads from there (install_build_depends).
# shellcheck disable=SC2034 # for the scripts that source this file
TEST_PACKAGE_LISTS=(tests/packages)
# shellcheck disable=SC2034
PLATFORM_PACKAGE_LISTS=(tests/wine/packages tests/qemu/packages)
# shellcheck disable=SC2034
RELEASE_PACKAGE_LISTS=(release/packages release/windows-packages release/test-packages)

# packages_in FILE...: the packages the lists name, each once: every word of a
# line before its #.
packages_in() {
    sed -e 's/#.*//' "$@" | tr -s '[:blank:]' '\n' | grep . | awk '!seen[$0]++'
}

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

# as_root COMMAND...: COMMAND as root, or through sudo; without either it says
# what to run as root instead.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "This needs root. As root, run:" >&2
        echo "  $*" >&2
        exit 1
    fi
}

# How long apt_get waits for another process's apt or dpkg lock before it gives
# up: as long as a fresh machine's first upgrades may take.
APT_LOCK_PATIENCE=600

# apt_lock_holder FILE: what apt's output in FILE says holds the lock it could
# not get ("/var/lib/apt/lists/lock, held by process 2952 (apt-get)"), or
# nothing where it failed for another reason. apt-get update takes the lists'
# lock without waiting, and apt-get install the dpkg locks (apt's
# DPkg::Lock::Timeout would wait for those alone, and say nothing of it).
apt_lock_holder() {
    sed -n -E -e 's/^E: Could not get lock ([^ ]+)\. It is held by (.+)$/\1, held by \2/p' \
        -e 's/^E: Could not get lock ([^ ]+)$/\1/p' "$1" | head -n 1
}

# apt_get ARGUMENTS...: apt-get ARGUMENTS as root, with apt's whole output in
# build/logs/apt.log. While another process holds apt's or dpkg's lock it
# waits, saying once in a line what it waits for, and tries again each second,
# for APT_LOCK_PATIENCE seconds at most; any other failure ends it with the
# log's end.
apt_get() {
    local log attempt holder deadline=$((SECONDS + APT_LOCK_PATIENCE))
    local -a apt=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 LANGUAGE= apt-get)
    mkdir -p build/logs
    log=$(cd build/logs && pwd -P)/apt.log
    attempt=$(mktemp)
    while ! as_root "${apt[@]}" "$@" >"$attempt" 2>&1; do
        cat "$attempt" >>"$log"
        holder=$(apt_lock_holder "$attempt")
        if [ -z "$holder" ]; then
            rm -f "$attempt"
            echo "apt-get $1 failed; the end of build/logs/apt.log:" >&2
            tail -n 40 "$log" >&2
            exit 1
        fi
        if [ "$holder" != "${apt_waited_for:-}" ]; then # once for each lock and holder
            apt_waited_for=$holder
            echo "Waiting for apt's lock $holder (for $((APT_LOCK_PATIENCE / 60)) minutes at most)"
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            rm -f "$attempt"
            echo "apt-get $1 failed: apt's lock $holder, still after $((APT_LOCK_PATIENCE / 60)) minutes" >&2
            exit 1
        fi
        sleep 1
    done
    cat "$attempt" >>"$log"
    rm -f "$attempt"
}

# install_missing PACKAGE...: installs those of them that are missing, printing
# one line that says what it installs.
install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing ${missing[*]} (apt's output: build/logs/apt.log)"
    apt_get update -q
    apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# install_listed LIST...: installs the packages of those lists that are missing.
install_listed() {
    local packages
    mapfile -t packages < <(packages_in "$@")
    install_missing "${packages[@]}"
}

# install_build_depends: what debian/control's Build-Depends name, with
# build-essential, as apt reads them from there, where they are not all installed.
install_build_depends() {
    if command -v dpkg-checkbuilddeps >/dev/null 2>&1 && dpkg-checkbuilddeps 2>/dev/null; then
        return 0
    fi
    echo "Installing the Build-Depends of debian/control (apt's output: build/logs/apt.log)"
    apt_get update -q
    apt_get build-dep -y -q --no-install-recommends "$PWD"
}

# next_subordinate_ids SUBUID SUBGID: the first of 65536 ids that no range of
# either file holds, past 100000 and past every range given there.
next_subordinate_ids() {
    cat -- "$@" 2>/dev/null |
        awk -F: 'BEGIN { end = 100000 } NF == 3 && $2 + $3 > end { end = $2 + $3 } END { print end }'
}

# give_subordinate_ids: sbuild, autopkgtest's unshare runner and mmdebstrap map
# the ids of their roots onto the user's subordinate ids. A user without any
# gets 65536 of them that no other user has (/etc/subuid and /etc/subgid).
give_subordinate_ids() {
    local user start
    user=$(id -un)
    if grep -q "^$user:" /etc/subuid 2>/dev/null && grep -q "^$user:" /etc/subgid 2>/dev/null; then
        return 0
    fi
    start=$(next_subordinate_ids /etc/subuid /etc/subgid)
    as_root usermod --add-subuids "$start-$((start + 65535))" --add-subgids "$start-$((start + 65535))" "$user"
    echo "Gave $user the subordinate ids $start-$((start + 65535)) (/etc/subuid, /etc/subgid), for sbuild's and autopkgtest's unshare modes"
}

# ended_by_signal STATUS: where STATUS is bash's for a command that a signal
# ended, 128 + its number, ", ended by signal N (SIGNAME)", for a failure's
# line, and for SIGKILL that the kernel's OOM killer sends it when memory runs
# out, where to look first; nothing for any other status.
ended_by_signal() {
    local name
    if [ "$1" -le 128 ] || ! name=$(kill -l "$1" 2>/dev/null); then
        return 0
    fi
    printf ', ended by signal %d (SIG%s)' "$(($1 - 128))" "$name"
    if [ "$name" = KILL ]; then
        printf ", which the kernel's OOM killer sends when memory runs out"
    fi
}

# logged WHAT LOG COMMAND...: says in one line that it does WHAT and where its
# log is, then runs COMMAND with all its output in LOG; where COMMAND fails, it
# says so, with the signal that ended it if one did, and the log's end, and fails.
logged() {
    local what=$1 log=$2 status=0
    shift 2
    mkdir -p "$(dirname "$log")"
    echo "$what (its log: $log)"
    "$@" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "$what failed$(ended_by_signal "$status"); the end of $log:" >&2
        tail -n 40 "$log" >&2
        return 1
    fi
}

# with_compiler_cache COMMAND...: COMMAND, with the trees it configures first
# compiling through ccache, in ccache's own cache (~/.cache/ccache; CMake takes
# the launchers from the environment as their defaults). ccache takes the
# paths below the checkout as relative and leaves the build's folder out of
# what it hashes, so that the same source compiled in another tree of the
# checkout is found there.
with_compiler_cache() {
    env CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
        CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true "$@"
}

# offline_command: what runs a command with no network, in a network namespace
# of its own (as root, or in a user namespace of the user's own that maps the
# user to itself), into the array OFFLINE, so that a build that would fetch
# anything fails at once rather than fetch it; nothing where the machine makes
# no such namespace, and the command then runs as it is.
offline_command() {
    OFFLINE=(unshare --net)
    [ "$(id -u)" -eq 0 ] || OFFLINE+=(--user --map-current-user)
    if "${OFFLINE[@]}" true 2>/dev/null; then
        OFFLINE+=(--)
    else
        OFFLINE=()
    fi
}

# configure_and_build PRESET [BUILD_OPTION...]: the preset configured and built,
# as many jobs at once as this shell may use cores, with no network: what a
# build needs from the archive is fetched before it (machine/).
configure_and_build() {
    local preset=$1
    shift
    offline_command
    with_compiler_cache "${OFFLINE[@]}" cmake --preset "$preset" &&
        with_compiler_cache "${OFFLINE[@]}" cmake --build --preset "$preset" -j "$(nproc)" "$@"
}

# build_preset PRESET [BUILD_OPTION...]: configure_and_build, saying so, with
# its output in build/logs/build-PRESET.log.
build_preset() {
    logged "Building the $1 preset" "build/logs/build-$1.log" configure_and_build "$@"
}

# preset_variable PRESET NAME: the value that CMakePresets.json gives the cache
# variable NAME in PRESET, as CMake itself reads it (cmake --preset -N, which
# configures nothing), so that a script finds what a build looks for where the
# preset says; where the preset gives none, it says so and fails.
preset_variable() {
    local value
    value=$(cmake --preset "$1" -N | sed -n -E "s/^  $2(:[A-Z]+)?=\"(.*)\"\$/\2/p")
    if [ -z "$value" ]; then
        echo "The $1 preset gives no $2 (cmake --preset $1 -N)" >&2
        return 1
    fi
    printf '%s\n' "$value"
}

# windows_freeglut_source: freeglut's Debian source, which the windows preset
# builds, fetched into the folder the preset names for it (machine/debian-source).
windows_freeglut_source() {
    local folder
    folder=$(preset_variable windows QUELVANE_FREEGLUT_SOURCE) || return 1
    machine/debian-source freeglut "$folder"
}

# peak_mib SAMPLES: the most MiB of measure-memory's samples, or "-" where it
# took none.
peak_mib() {
    awk -F '\t' '$2 > peak { peak = $2 } END { print NR ? peak + 0 : "-" }' "$1" 2>/dev/null || echo -
}

# lint: the lint preset's build, with clang-tidy, and shellcheck over every
# shell script.
lint() {
    logged "Linting the viewer's code with clang-tidy, the lint preset" build/logs/lint.log \
        configure_and_build lint
    logged "Checking every shell script with shellcheck" build/logs/shellcheck.log check_shell_scripts
}

# scripts_suite: the scripts' own suite; on failure, what bats said of the
# tests that failed.
scripts_suite() {
    local log=build/logs/scripts-tests.log status=0
    echo "Running the scripts' own suite, scripts/tests, with bats (its log: $log)"
    bats --formatter tap scripts/tests >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "The scripts' own suite failed$(ended_by_signal "$status"); what bats said of the tests that failed ($log):" >&2
        bats_failures "$log" >&2
        return 1
    fi
}

# run_tests PRESET: the test preset's tests, as many at once as this shell may
# use cores (a preset names no number), each ctest's own report in
# build/logs/ctest-PRESET.xml. The tests bring their own X servers; none may
# talk to a desktop's. On failure, what ctest said of the tests that failed.
run_tests() {
    local log=build/logs/test-$1.log status=0
    echo "Running the $1 preset's tests (its log: $log)"
    env -u DISPLAY ctest --preset "$1" -j "$(nproc)" --output-junit "$PWD/build/logs/ctest-$1.xml" \
        >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "The $1 preset's tests failed$(ended_by_signal "$status"); what ctest said of those that failed ($log):" >&2
        ctest_failures "$log" >&2
        return 1
    fi
}

# shell_scripts: the project's shell scripts, by their first line: a shebang of
# sh, bash or bats, or shellcheck's note of the shell of a file that is sourced.
shell_scripts() {
    find .ci bench debian/tests machine release scripts tests -type f -print | sort |
        while IFS= read -r file; do
            if head -n 1 "$file" | grep -q -E '^#!.*[/ ](sh|bash|dash|bats)[[:space:]]*$|^# shellcheck shell='; then
                printf '%s\n' "$file"
            fi
        done
}

# check_shell_scripts: shellcheck over every shell script, following what each
# sources; any finding fails it.
check_shell_scripts() {
    local -a files
    mapfile -t files < <(shell_scripts)
    shellcheck --external-sources "${files[@]}"
}

# ctest_failures LOG: of a log of ctest's, what it printed of each test that
# failed, with that test's output, and its closing list of them; the log's end
# where it names no test (a tree that is not there, say). A test that ctest
# says was killed ended by SIGKILL (its own timeout it calls a timeout): the
# kernel's OOM killer, most likely, which that test's line then says.
ctest_failures() {
    awk '/^ *Start +[0-9]+: / { shown = 0 }
        /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / { shown = /\*\*\*|Not Run/ }
        /% tests passed/ { print; shown = 0 }
        /^The following tests (FAILED|did not run):/ { shown = 1 }
        shown
        /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: .*Subprocess killed/ {
            print "    (ended by signal 9 (SIGKILL), which the kernel\047s OOM killer sends when memory runs out)"
        }' "$1" | grep . || tail -n 40 "$1"
}

# bats_failures LOG: of a TAP log of bats's, each test that failed with what bats
# said of it; the log's end where it names none.
bats_failures() {
    awk '/^ok / { shown = 0 } /^not ok / { shown = 1 } shown' "$1" | grep . || tail -n 40 "$1"
}

# start_private_display: starts Xvfb on a free display it picks itself, with the
# screen the tests give theirs (tests/support/xvfb-arguments), and points
# DISPLAY at it; where Xvfb ends instead, or names no display within 20 s, it
# says so, with what Xvfb said, and fails. stop_private_display, from the
# caller's EXIT trap, ends it, and the viewer too if the caller kept its pid in
# viewer_pid.
start_private_display() {
    local -a screen
    local deadline=$((SECONDS + 20)) display
    read -r -a screen <tests/support/xvfb-arguments
    private_tmp
    private_dir=$(mktemp -d)
    exec 3>"$private_dir/display"
    Xvfb -displayfd 3 "${screen[@]}" >"$private_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    # Xvfb writes the number and its line end at once, when it listens.
    until display=$(cat "$private_dir/display") && [ -n "$display" ]; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "The private X server did not start; Xvfb said:" >&2
            grep -v -x -E '[[:space:]]*(\(EE\))?[[:space:]]*' "$private_dir/xvfb.log" | sed 's/^/  /' >&2
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "The private X server named no display within 20 s; Xvfb said:" >&2
            sed 's/^/  /' "$private_dir/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$display"
}

stop_private_display() {
    [ -n "${viewer_pid:-}" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "${private_dir:-}"
}

# title_pattern BUILD_DIR: the title of the viewer's window, which the build
# writes beside the program, as a whole-name pattern for xdotool's --name.
title_pattern() {
    # shellcheck disable=SC2016 # the $ is the pattern's own
    printf '^%s$\n' "$(sed 's/[][\.*^$(){}+?|]/\\&/g' "$1/window-title")"
}

# viewer_window BUILD_DIR: waits for the window of that build's viewer to show,
# for 20 s at most, and prints its id.
viewer_window() {
    local pattern deadline=$((SECONDS + 20))
    pattern=$(title_pattern "$1")
    until xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 | grep .; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "The viewer's window did not appear within 20 s." >&2
            return 1
        fi
        sleep 0.1
    done
}
