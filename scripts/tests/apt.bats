#!/usr/bin/env bats
# The scripts beside another apt: while another process holds apt's lists lock
# or dpkg's lock, apt_get says once what it waits for, as apt names the holder,
# goes on when the lock is free, and gives up only after APT_LOCK_PATIENCE.
# A stand-in apt-get reports the locks held; the machine's own are never taken.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    stand_in dpkg-query <<<':' # nothing installed
}

# held_apt TRIES [VERB]: apt-get whose update finds the lists' lock held TRIES
# times, and whose install (or VERB) then finds dpkg's lock held as often, each
# by a process of its own.
held_apt() {
    stand_in apt-get <<STAND_IN
tries=$BATS_TEST_TMPDIR/tries.\$1
echo x >>"\$tries"
[ "\$(wc -l <"\$tries")" -gt $1 ] && exit 0
case "\$1" in
update)
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 2952 (apt-get)"
    echo "N: Be aware that removing the lock file is not a solution and may break your system."
    echo "E: Unable to lock directory /var/lib/apt/lists/" ;;
${2:-install})
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 77 (unattended-upgr)"
    echo "N: Be aware that removing the lock file is not a solution and may break your system."
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" ;;
esac >&2
exit 100
STAND_IN
}

@test "an install waits for apt's and dpkg's locks, saying once for each what it waits for" {
    held_apt 3
    run bash -c 'source scripts/lib/common.sh && install_missing one two'
    [ "$status" -eq 0 ] || fail_with "the install did not go on once the locks were free"
    [ "$(called 'apt-get update -q')" -eq 4 ] || fail_with "update not tried until the lock was free"
    [ "$(called 'apt-get install -y -q --no-install-recommends one two')" -eq 4 ] ||
        fail_with "install not tried until the lock was free"
    local expected
    expected=$(printf '%s\n' "Installing one two (apt's output: build/logs/apt.log)" \
        "Waiting for apt's lock /var/lib/apt/lists/lock, held by process 2952 (apt-get) (for 10 minutes at most)" \
        "Waiting for apt's lock /var/lib/dpkg/lock-frontend, held by process 77 (unattended-upgr) (for 10 minutes at most)")
    [ "$output" = "$expected" ] || fail_with "not one line for each lock waited for"
    grep -q "Unable to lock directory" build/logs/apt.log || fail_with "apt's own words are not in its log"
}

@test "the build-dependencies' install waits for apt's lock too" {
    held_apt 2 build-dep
    stand_in dpkg-checkbuilddeps <<<'exit 1'
    run bash -c 'source scripts/lib/common.sh && install_build_depends'
    [ "$status" -eq 0 ] || fail_with "the install did not go on once the locks were free"
    [ "$(called "apt-get build-dep -y -q --no-install-recommends $checkout")" -eq 3 ] ||
        fail_with "build-dep not tried until the lock was free: $(cat "$calls")"
    [ "$(grep -c "^Waiting for apt's lock" <<<"$output")" -eq 2 ] || fail_with "not one line for each lock"
}

@test "a lock never freed fails the install with what it waited for, after ten minutes" {
    held_apt 1000000
    # A clock six hundred times as fast: ten minutes in a second. What it reads
    # as the install starts and as it has failed.
    # shellcheck disable=SC2016 # the inner shell's own expansions
    run faketime -f '+0 x600' bash -c 'source scripts/lib/common.sh && date +%s >"$1" &&
        { (install_missing one) || status=$?; date +%s >>"$1"; exit "${status:-0}"; }' \
        bash "$BATS_TEST_TMPDIR/clock"
    [ "$status" -eq 1 ] || fail_with "a lock held for ever did not fail the install"
    [ "$(called 'apt-get install.*')" -eq 0 ] || fail_with "install tried without the lists"
    [ "$(grep -c "^Waiting for apt's lock" <<<"$output")" -eq 1 ] || fail_with "not one line of waiting"
    [[ "$output" == *"apt-get update failed: apt's lock /var/lib/apt/lists/lock, held by process 2952 (apt-get), still after 10 minutes" ]] ||
        fail_with "the failure does not name the lock and its holder"
    local waited=$(($(tail -n 1 "$BATS_TEST_TMPDIR/clock") - $(head -n 1 "$BATS_TEST_TMPDIR/clock")))
    [ "$waited" -ge 599 ] || fail_with "it gave up after $waited s, not ten minutes"
}

@test "any other failure of apt fails at once, with the end of apt's log" {
    stand_in apt-get <<<'echo "E: Unable to locate package one" >&2; exit 100'
    run bash -c 'source scripts/lib/common.sh && apt_get install -y one'
    [ "$status" -eq 1 ] || fail_with "apt's failure did not fail it"
    [ "$(called 'apt-get install -y one')" -eq 1 ] || fail_with "a failure that is no lock was tried again"
    [[ "$output" == *"apt-get install failed; the end of build/logs/apt.log:"*"E: Unable to locate package one"* ]] ||
        fail_with "the failure does not show apt's words"
}
