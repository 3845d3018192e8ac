#!/usr/bin/env bats
# The throw-away root of another release (scripts/lib/debian-root): on disk
# under build/roots, entered with user namespaces and set-user-id programs
# working in it from any checkout, and nothing of a run left, mounted, running
# or on disk, however it ends: normally, interrupted, killed outright, or
# killed with all its processes, what it left then removed by the next run
# while a run that is still going keeps its folder. A stand-in root-tarball
# gives a tarball of the folders that debian-root mounts onto, with a few of
# the machine's programs and the libraries they load.

# shellcheck disable=SC2016 # the commands run in the roots expand their own
setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    [ "$(id -u)" -eq 0 ] || skip "debian-root mounts the root, which needs root: run the suite as root (CI does)"
    mountpoint -q / || skip "debian-root needs a machine whose / is a mount point, which this one's is not"
    scratch_checkout
    export XDG_CACHE_HOME=$BATS_TEST_TMPDIR/cache
    codename=trixie
    stand_in_root
    # Every process of a test's runs has the scratch checkout's path on its
    # command line, those in the roots too (marked with it below).
    printf '%s\n' "$checkout" >"$BATS_TEST_TMPDIR/mark"
}

# What a failing test left running goes: the end of a root's first process
# ends every other process in it.
teardown() {
    [ ! -f "$BATS_TEST_TMPDIR/mark" ] || processes_of "$BATS_TEST_TMPDIR/mark" | xargs -r kill -KILL 2>/dev/null || true
    cd "$BATS_TEST_TMPDIR" && { ! mountpoint -q nosuid || umount nosuid; }
}

stand_in_root() {
    local tree=$BATS_TEST_TMPDIR/tree program library
    mkdir -p "$tree"/{proc,sys,dev/pts,tmp,run,var/cache/apt/archives,root,etc,usr/bin}
    chmod 1777 "$tree/tmp"
    ln -s usr/bin "$tree/bin"
    for program in sh env cat stat sleep umount rmdir unshare setsid setpriv id true; do
        program=$(type -P "$program")
        cp -L "$program" "$tree/usr/bin/"
        for library in $(ldd "$program" | grep -o '/[^ ]*'); do
            cp --parents -L -n "$library" "$tree"
        done
    done
    install -m 4755 "$tree/usr/bin/id" "$tree/usr/bin/id-as-root"
    echo 'PRETTY_NAME="the stand-in root"' >"$tree/etc/os-release"
    tarball=$checkout/build/roots/$codename-machine-stand-in.tar.gz
    mkdir -p build/roots
    tar -C "$tree" -czf "$tarball" .
    replace scripts/lib/root-tarball <<<"printf '%s\n' $tarball"
}

# roots_left: what build/roots holds beside the tarball and the archives.
roots_left() {
    find build/roots -mindepth 1 -maxdepth 1 ! -name "${tarball##*/}" ! -name "$codename-archives" -printf '%f\n'
}

# processes_of MARK_FILE: the processes whose command line holds the line of MARK_FILE.
processes_of() {
    grep -l -a -F -f "$1" /proc/[0-9]*/cmdline 2>/dev/null | cut -d/ -f3
}

no_process_of() {
    [ -z "$(processes_of "$1")" ]
}

# A command for run: in the root, a process of its own session that ignores
# every signal it can, which only the namespace's end ends, marked MARK; its
# start said by the root's /tmp/started, seen from here under build/roots. It
# waits for the test's word (GO) or forever.
held_root_command() {
    printf '%s\0' /bin/bash -c '
        scripts/lib/debian-root enter "$1" setsid sh -c "trap \"\" INT TERM HUP; : >/tmp/started; while :; do sleep 1; done" "$2" &
        until [ -e "$3" ]; do sleep 0.05; done' bash @ROOT@ "$1" "$2"
}

root_started() {
    compgen -G "build/roots/$codename-run.*/root/tmp/started" >/dev/null
}

@test "a run's root is on disk under build/roots, user namespaces work in it, and it leaves the tarball and the archives alone" {
    local code
    for code in 0 3; do
        run scripts/lib/debian-root run "$codename" /bin/sh -c '
            scripts/lib/debian-root enter "$1" sh -c "
                stat -c \"root %d\" / && stat -c \"tmp %d\" /tmp && cat /etc/os-release &&
                unshare --user --map-root-user true && echo user namespace made" &&
            echo fetched >"$1/var/cache/apt/archives/fetched-$2_1.0_all.deb" &&
            ls "$1/var/cache/apt/archives" && exit "$2"' sh @ROOT@ "$code"
        [ "$status" -eq "$code" ] || fail_with "exit status $status, not the command's $code"
        local disk
        disk=$(stat -c %d build/roots)
        [[ "$output" == *"root $disk"*"tmp $disk"* ]] ||
            fail_with "the root's / and /tmp are not on build/roots' file system (device $disk)"
        [[ "$output" == *'PRETTY_NAME="the stand-in root"'*"user namespace made"* ]] ||
            fail_with "not entered in the stand-in root, or no user namespace made there"
        [ -z "$(roots_left)" ] || fail_with "build/roots still holds $(roots_left)"
        ! findmnt --list --noheadings --output TARGET | grep -F "$checkout" || fail_with "still mounted"
        [ "$(cat "build/roots/$codename-archives/fetched-${code}_1.0_all.deb")" = fetched ] ||
            fail_with "the package the run fetched is not kept in build/roots/$codename-archives"
    done
    # The second run saw the package that the first fetched.
    [[ "$output" == *"fetched-0_1.0_all.deb"* ]] || fail_with "the first run's package not in the second's root"
    tar -tzf "$tarball" ./etc/os-release >/dev/null || fail_with "the tarball was changed"
}

@test "from a checkout on a file system mounted nosuid and nodev, set-user-id programs work in the root, as sudo there needs" {
    local nosuid=$BATS_TEST_TMPDIR/nosuid
    mkdir "$nosuid"
    mount -t tmpfs -o nosuid,nodev quelvane-nosuid "$nosuid"
    cp -a "$checkout" "$nosuid/checkout"
    printf '%s\n' "$nosuid/checkout" >>"$BATS_TEST_TMPDIR/mark"
    cd "$nosuid/checkout"
    run scripts/lib/debian-root run "$codename" /bin/sh -c \
        'scripts/lib/debian-root enter "$1" setpriv --reuid=65534 --regid=65534 --clear-groups id-as-root -u' sh @ROOT@
    [ "$status" -eq 0 ] && [ "$output" = 0 ] || fail_with "a set-user-id program of root's did not run as root"
}

@test "a run interrupted while its command runs ends every process of its root and removes its folder before it returns" {
    local case signal target expected pid
    for case in "INT process-group 130" "TERM process 143"; do
        read -r signal target expected <<<"$case"
        mapfile -d '' command < <(held_root_command "$checkout" "$BATS_TEST_TMPDIR/never")
        setsid scripts/lib/debian-root run "$codename" "${command[@]}" >"$BATS_TEST_TMPDIR/log" 2>&1 3>&- &
        pid=$!
        wait_for "the root's process" root_started
        if [ "$target" = process-group ]; then kill -"$signal" -- -"$pid"; else kill -"$signal" "$pid"; fi
        local status=0
        wait_for "the run's end after SIG$signal" eval '! kill -0 "$pid" 2>/dev/null'
        wait "$pid" || status=$?
        output=$(cat "$BATS_TEST_TMPDIR/log")
        [ "$status" -eq "$expected" ] || fail_with "SIG$signal: exit status $status, not $expected"
        no_process_of "$BATS_TEST_TMPDIR/mark" ||
            fail_with "SIG$signal: still running: $(processes_of "$BATS_TEST_TMPDIR/mark" | xargs -r ps -o pid,args -p)"
        [ -z "$(roots_left)" ] || fail_with "SIG$signal: build/roots still holds $(roots_left)"
    done
}

@test "a run killed outright, or its caller, leaves no process of its root running, and its folder goes" {
    local killed pid
    for killed in run caller; do
        mapfile -d '' command < <(held_root_command "$checkout" "$BATS_TEST_TMPDIR/never")
        if [ "$killed" = run ]; then
            scripts/lib/debian-root run "$codename" "${command[@]}" >"$BATS_TEST_TMPDIR/log" 2>&1 3>&- &
        else
            bash -c 'scripts/lib/debian-root run "$@"; exit $?' bash "$codename" "${command[@]}" \
                >"$BATS_TEST_TMPDIR/log" 2>&1 3>&- &
        fi
        pid=$!
        wait_for "the root's process" root_started
        kill -KILL "$pid"
        wait_for "the end of every process of the root, with the $killed killed" no_process_of "$BATS_TEST_TMPDIR/mark"
        wait_for "the run folder's removal, with the $killed killed" eval '[ -z "$(roots_left)" ]'
    done
}

@test "what a run killed with all its processes leaves, the next run removes, saying so, and a run still going keeps its folder" {
    local going killed left
    echo "$checkout/going" >"$BATS_TEST_TMPDIR/going-mark"
    mapfile -d '' command < <(held_root_command "$checkout/going" "$BATS_TEST_TMPDIR/go")
    setsid scripts/lib/debian-root run "$codename" "${command[@]}" >"$BATS_TEST_TMPDIR/going.log" 2>&1 3>&- &
    going=$!
    wait_for "the first run's root" root_started
    local going_dir
    going_dir=$(roots_left)
    echo "$checkout/killed" >"$BATS_TEST_TMPDIR/killed-mark"
    mapfile -d '' command < <(held_root_command "$checkout/killed" "$BATS_TEST_TMPDIR/never")
    setsid scripts/lib/debian-root run "$codename" "${command[@]}" >/dev/null 2>&1 3>&- &
    killed=$!
    wait_for "the second run's folder beside the first's" eval '[ "$(roots_left | wc -l)" -eq 2 ]'
    left=$(roots_left | grep -v -x -F "$going_dir")
    wait_for "the second run's process in its root" test -e "build/roots/$left/root/tmp/started"
    kill -KILL -- -"$killed"
    wait_for "the end of the killed run's processes" no_process_of "$BATS_TEST_TMPDIR/killed-mark"
    [ -d "build/roots/$left" ] || fail_with "nothing left by the run killed with all its processes"

    run scripts/lib/debian-root run "$codename" true
    [ "$status" -eq 0 ] || fail_with "the next run failed"
    [ "$(grep -c 'left by a run that was killed' <<<"$output")" -eq 1 ] &&
        [[ "$output" == *"Removing build/roots/$left, left by a run that was killed"* ]] ||
        fail_with "not said once that build/roots/$left, left by the killed run, goes"
    [ "$(roots_left)" = "$going_dir" ] || fail_with "build/roots holds $(roots_left), not the going run's $going_dir alone"
    [ -e "build/roots/$going_dir/root/tmp/started" ] && [ -n "$(processes_of "$BATS_TEST_TMPDIR/going-mark")" ] ||
        fail_with "the run still going lost its root or its processes"

    touch "$BATS_TEST_TMPDIR/go"
    wait "$going" || fail_with "the run still going failed: $(cat "$BATS_TEST_TMPDIR/going.log")"
    [ -z "$(roots_left)" ] || fail_with "build/roots still holds $(roots_left)"
}
