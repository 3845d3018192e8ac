#!/usr/bin/env bats
# The tarball of the throw-away root of another release (scripts/lib/root-tarball):
# made once, by one run while another that needs it waits, and made again where
# what would go into it has changed. A stand-in mmdebstrap waits for the test's
# word before it writes its tarball; a stand-in machine/apt-entries gives the
# archives.

# shellcheck disable=SC2016 # the stand-ins' own expansions
setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    replace machine/apt-entries <<<'printf "Types: deb\nURIs: file:/archive\nSuites: %s\nComponents: main\n" "$1"'
    mkdir -p "$BATS_TEST_TMPDIR/tree/etc"
    echo 'PRETTY_NAME="Debian"' >"$BATS_TEST_TMPDIR/tree/etc/os-release"
    stand_in mmdebstrap <<STAND_IN
touch $BATS_TEST_TMPDIR/started
deadline=\$((SECONDS + 30))
until [ -e $BATS_TEST_TMPDIR/go ]; do
    [ "\$SECONDS" -lt "\$deadline" ] || exit 1
    sleep 0.05
done
tar -czf "\${@: -2:1}" -C $BATS_TEST_TMPDIR/tree .
STAND_IN
}

@test "two runs at once: one makes the tarball while the other waits, and both get it" {
    scripts/lib/root-tarball trixie >"$BATS_TEST_TMPDIR/first" 2>"$BATS_TEST_TMPDIR/first.err" &
    local first=$!
    wait_for "the first run's mmdebstrap" test -e "$BATS_TEST_TMPDIR/started"
    scripts/lib/root-tarball trixie >"$BATS_TEST_TMPDIR/second" 2>"$BATS_TEST_TMPDIR/second.err" &
    local second=$!
    second_waits_or_makes() {
        grep -q '^Waiting for another run' "$BATS_TEST_TMPDIR/second.err" || [ "$(called 'mmdebstrap.*')" -ge 2 ]
    }
    wait_for "the second run's wait" second_waits_or_makes
    touch "$BATS_TEST_TMPDIR/go"
    wait "$first" || fail_with "the first run failed: $(cat "$BATS_TEST_TMPDIR/first.err")"
    wait "$second" || fail_with "the second run failed: $(cat "$BATS_TEST_TMPDIR/second.err")"
    [ "$(called 'mmdebstrap.*')" -eq 1 ] || fail_with "mmdebstrap ran $(called 'mmdebstrap.*') times"
    local tarball
    tarball=$(cat "$BATS_TEST_TMPDIR/first")
    [ "$(cat "$BATS_TEST_TMPDIR/second")" = "$tarball" ] || fail_with "the runs got different tarballs"
    tar -tzf "$tarball" ./etc/os-release >/dev/null || fail_with "$tarball is not the tarball made"
    [ "$(ls build/roots)" = "${tarball##*/}" ] || fail_with "build/roots holds $(ls build/roots)"
}

# shellcheck disable=SC2016 # the stand-in's own expansions
@test "a tarball is made once, and again where the archives have changed, the older going" {
    touch "$BATS_TEST_TMPDIR/go"
    local made again changed
    made=$(scripts/lib/root-tarball trixie 2>/dev/null)
    again=$(scripts/lib/root-tarball trixie 2>/dev/null)
    [ "$again" = "$made" ] && [ "$(called 'mmdebstrap.*')" -eq 1 ] || fail_with "the tarball was made again"
    replace machine/apt-entries <<<'printf "Types: deb\nURIs: file:/elsewhere\nSuites: %s\nComponents: main\n" "$1"'
    changed=$(scripts/lib/root-tarball trixie 2>/dev/null)
    [ "$changed" != "$made" ] && [ "$(called 'mmdebstrap.*')" -eq 2 ] || fail_with "not made again"
    [ "$(ls build/roots)" = "${changed##*/}" ] || fail_with "build/roots holds $(ls build/roots)"
    [ "$(called 'mmdebstrap --mode=unshare --variant=minbase --include=git,ca-certificates,sudo trixie .* -')" -eq 2 ] ||
        fail_with "not mmdebstrap's unshare mode with the root's packages: $(cat "$calls")"
}
