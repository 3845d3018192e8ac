#!/usr/bin/env bats
# scripts/test's lint of the shell scripts: shellcheck over every shell script
# of the project, wherever it lives and whether it is run or sourced, and a
# finding in any of them fails it.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    source scripts/lib/common.sh
}

@test "the shell scripts are every file whose first line says it is one, and nothing else" {
    run shell_scripts
    local file
    for file in .ci/run scripts/test scripts/lib/common.sh scripts/lib/debian-root release/debian-package \
        machine/debian-release debian/tests/viewer-window scripts/tests/fixture.bash scripts/tests/shellcheck.bats; do
        grep -q -x -F "$file" <<<"$output" || fail_with "$file is not among the shell scripts"
    done
    for file in machine/apt-entries debian/tests/check-window tests/testing_notes.py; do
        ! grep -q -x -F "$file" <<<"$output" || fail_with "$file is among the shell scripts"
    done
}

@test "a finding planted in any shell script fails the lint, naming it" {
    check_shell_scripts || fail_with "the scratch checkout's scripts have findings: $(check_shell_scripts 2>&1)"
    # One finding in each kind of place at once, each of which the lint must name.
    local planted
    local -a places=("scripts/lib/planted|#!/usr/bin/env bash" "release/planted|#!/bin/sh"
        "debian/tests/planted|#!/bin/sh" ".ci/planted|#!/usr/bin/env bash"
        "scripts/lib/planted.sh|# shellcheck shell=bash" "scripts/tests/planted.bats|#!/usr/bin/env bats")
    for planted in "${places[@]}"; do
        # shellcheck disable=SC2016 # the planted finding: $1 unquoted
        printf '%s\nrm -rf $1/*\n' "${planted#*|}" >"${planted%%|*}"
    done
    run check_shell_scripts
    [ "$status" -ne 0 ] || fail_with "the planted findings passed"
    for planted in "${places[@]}"; do
        [[ "$output" == *"In ${planted%%|*} line 2:"*SC2086* ]] || fail_with "${planted%%|*}: not named"
    done
}
