#!/usr/bin/env bats
# The private X server of scripts/run --screenshot and scripts/make-icons: one
# that does not start is said to be that, with what Xvfb said, at once, and the
# viewer is never started; one that starts is where DISPLAY points. A stand-in
# Xvfb on PATH, and a stand-in cmake whose builds write a stand-in viewer.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
}

# Xvfb as it ends on a machine where it finds no screen.
failing_xvfb() {
    stand_in Xvfb <<'STAND_IN'
echo "_XSERVTransmkdir: Owner of /tmp/.X11-unix should be set to root" >&2
printf '(EE) \nFatal server error:\n(EE) no screens found(EE) \n(EE) \n' >&2
exit 1
STAND_IN
}

# A cmake whose build of a preset writes, where CMake writes them, the path of
# a stand-in viewer and the window's title.
building_cmake() {
    stand_in viewer <<<':'
    stand_in cmake <<STAND_IN
if [ "\$1" = --build ]; then
    mkdir -p "build/\$3"
    echo "$bin/viewer" >"build/\$3/program"
    echo "Quelvane (Brastel Ondrel)" >"build/\$3/window-title"
fi
STAND_IN
}

@test "an X server that does not start fails start_private_display at once, with Xvfb's message" {
    failing_xvfb
    local started=$SECONDS
    run bash -c 'source scripts/lib/common.sh && trap stop_private_display EXIT &&
        start_private_display && echo "DISPLAY=$DISPLAY"'
    [ "$status" -ne 0 ] || fail_with "it went on without an X server"
    [ $((SECONDS - started)) -lt 10 ] || fail_with "it waited $((SECONDS - started)) s, half its bound or more"
    [[ "$output" == "The private X server did not start; Xvfb said:"*"Fatal server error:"*"no screens found"* ]] ||
        fail_with "not what Xvfb said"
    [[ "$output" != *DISPLAY=* ]] || fail_with "DISPLAY was set"
}

@test "an X server that starts is where DISPLAY points, and goes with stop_private_display" {
    stand_in Xvfb <<'STAND_IN'
[ "$1 $2" = "-displayfd 3" ] || exit 2
echo 42 >&3
exec sleep 30
STAND_IN
    run bash -c 'source scripts/lib/common.sh && trap stop_private_display EXIT &&
        start_private_display && echo "DISPLAY=$DISPLAY" && echo "pid=$xvfb_pid"'
    [ "$status" -eq 0 ] || fail_with "it did not start"
    [[ "$output" == *"DISPLAY=:42"* ]] || fail_with "DISPLAY is not the display Xvfb named"
    local pid=${output##*pid=}
    ! kill -0 "$pid" 2>/dev/null || fail_with "Xvfb ($pid) still runs"
}

@test "every script that starts an X server says it did not start, at once, and starts no viewer" {
    failing_xvfb
    building_cmake
    local command started
    for command in "scripts/run --screenshot $BATS_TEST_TMPDIR/shot.png" scripts/make-icons; do
        : >"$calls"
        started=$SECONDS
        run $command
        [ "$status" -ne 0 ] || fail_with "$command went on without an X server"
        [ $((SECONDS - started)) -lt 10 ] || fail_with "$command waited $((SECONDS - started)) s"
        [[ "$output" == *"The private X server did not start; Xvfb said:"*"no screens found"* ]] ||
            fail_with "$command does not say what Xvfb said"
        [[ "$output" != *"did not appear"* ]] || fail_with "$command waited for a window"
        [ "$(called 'cmake --build.*')" -eq 1 ] || fail_with "$command did not build the viewer first"
        [ "$(called 'viewer.*')" -eq 0 ] || fail_with "$command started the viewer"
    done
}

@test "the window's title the build wrote is matched whole and as it is written" {
    source scripts/lib/common.sh
    mkdir -p build/viewer
    echo 'Quelvane (Brastel Ondrel) 1.0+x [y]' >build/viewer/window-title
    local pattern title
    pattern=$(title_pattern build/viewer)
    grep -q -E -- "$pattern" <<<'Quelvane (Brastel Ondrel) 1.0+x [y]' || fail_with "$pattern does not match its title"
    for title in 'Quelvane Brastel Ondrel 1.0x y' 'Quelvane (Brastel Ondrel) 1.0+x [y] 2' 'A Quelvane (Brastel Ondrel) 1.0+x [y]'; do
        ! grep -q -E -- "$pattern" <<<"$title" || fail_with "$pattern matches $title"
    done
}
