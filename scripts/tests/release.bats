#!/usr/bin/env bats
# scripts/test --release: the machine's own release, by number, codename or
# name, is refused before any root is made; another runs scripts/test
# --platforms in a root of that release. A stand-in scripts/lib/debian-root
# records what it is asked; the releases are those of the machine's own
# /etc/os-release and distro-info-data.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    replace scripts/lib/debian-root <<EOF_ROOT
printf '%s\n' "debian-root \$1 \$2" >>$calls
printf '%s\0' "\$@" >$BATS_TEST_TMPDIR/root-arguments
EOF_ROOT
}

@test "the machine's own release is refused, by number, codename or name" {
    local name names=()
    names+=("$(. /etc/os-release && echo "$VERSION_ID")" "$(. /etc/os-release && echo "$VERSION_CODENAME")")
    [ "$(machine/debian-release stable)" != "${names[1]}" ] || names+=(stable)
    [ "$(machine/debian-release oldstable)" != "${names[1]}" ] || names+=(oldstable)
    for name in "${names[@]}"; do
        run scripts/test --release "$name"
        [ "$status" -eq 2 ] || fail_with "--release $name: exit status $status, not 2"
        [[ "$output" == *"Debian ${names[1]} is this machine's own release: run scripts/test here instead"* ]] ||
            fail_with "--release $name: not refused as the machine's own"
        [ "$(called 'debian-root.*')" -eq 0 ] || fail_with "--release $name: a root was made"
    done
}

@test "the other release runs scripts/test --platforms in a root of its own" {
    local other
    other=$(machine/debian-release other)
    run scripts/test --release other
    [ "$status" -eq 0 ] || fail_with "--release other failed"
    [ "$(called "debian-root run $other")" -eq 1 ] || fail_with "no root of $other: $(cat "$calls")"
    local arguments
    mapfile -d '' arguments <"$BATS_TEST_TMPDIR/root-arguments"
    # run CODENAME /bin/bash -c SCRIPT bash @ROOT@ USER COMMAND LOGS
    [ "${arguments[*]:5}" = "bash @ROOT@ root scripts/test --platforms  build/logs/$other" ] ||
        fail_with "not scripts/test --platforms, as root, its logs in build/logs/$other: ${arguments[*]:5}"
}
