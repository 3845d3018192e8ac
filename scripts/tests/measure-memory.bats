#!/usr/bin/env bats
# scripts/lib/measure-memory as a command's parent: it ends as the command
# ended, with its status or by its signal, and a command whose measurer's
# caller is killed outright does not run on.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    measure=$repo/scripts/lib/measure-memory
    samples=$BATS_TEST_TMPDIR/samples.tsv
}

# ended COMMAND...: how COMMAND ended, as Python's subprocess tells: its exit
# status, or minus the signal that ended it.
ended() {
    /usr/bin/python3 -c 'import subprocess, sys; print(subprocess.run(sys.argv[1:]).returncode)' "$@"
}

@test "it ends as its command ended, and samples it at least once" {
    local command expected status
    # Each case: the command, and how the measurer ends.
    local -a cases=("exit 0" 0 "exit 3" 3 'kill -TERM $$' -15 'kill -KILL $$' -9)
    for ((i = 0; i < ${#cases[@]}; i += 2)); do
        command=${cases[i]} expected=${cases[i + 1]}
        rm -f "$samples"
        status=$(ended "$measure" "$samples" bash -c "$command")
        [ "$status" = "$expected" ] || fail_with "'$command': it ended with $status, not $expected"
        [ "$(wc -l <"$samples")" -ge 1 ] || fail_with "'$command': no sample"
        awk -F '\t' 'NF != 2 || $1 !~ /^[0-9]+\.[0-9]+$/ || $2 !~ /^[0-9]+$/ { exit 1 }' "$samples" ||
            fail_with "'$command': not time and MiB: $(cat "$samples")"
    done
}

@test "its command gets a TERM where the process that started it is killed" {
    local told=$BATS_TEST_TMPDIR/told
    # The command: one process that says that it got the TERM, and ends.
    local -a command=(/usr/bin/python3 -c 'import signal, sys, time
signal.signal(signal.SIGTERM, lambda *_: (open(sys.argv[1], "w").write("ended"), sys.exit(143)))
time.sleep(60)' "$told")
    # shellcheck disable=SC2016 # the caller's own expansions
    bash -c '"$@" & echo $! >"$0"; wait' "$BATS_TEST_TMPDIR/measurer" "$measure" "$samples" "${command[@]}" &
    local caller=$!
    wait_for "the measurer's start" test -s "$samples"
    kill -KILL "$caller"
    wait_for "the command's TERM" test -s "$told"
    # shellcheck disable=SC2016 # the inner shell's own expansion
    wait_for "the measurer's end" bash -c '! kill -0 "$(cat "$1")" 2>/dev/null' bash "$BATS_TEST_TMPDIR/measurer"
}
