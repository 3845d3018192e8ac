# shellcheck shell=bash
# The scripts' own suite's fixture: a scratch checkout, copied as a fresh clone
# has it into the test's own folder, and stand-ins on PATH for the commands the
# scripts call, so that no test installs, builds or changes anything of the
# machine's. Each stand-in records how it was called in $calls.

repo=$(cd "$BATS_TEST_DIRNAME/../.." && pwd -P)

# scratch_checkout: $checkout, the copy, as the current folder; $bin, first on
# PATH. Every package counts as installed, the Build-Depends too, and apt-get,
# sudo (which runs the command as it is) and usermod stand in for the real ones.
scratch_checkout() {
    checkout=$BATS_TEST_TMPDIR/checkout
    bin=$BATS_TEST_TMPDIR/bin
    calls=$BATS_TEST_TMPDIR/calls
    "$repo/release/copy-source" "$repo" "$checkout"
    mkdir -p "$bin"
    : >"$calls"
    PATH=$bin:$PATH
    cd "$checkout" || return 1
    stand_in dpkg-query <<'STAND_IN'
# a package's status, each installed; a listing of all, nothing
case "${*: -1}" in -*) ;; *) printf 'install ok installed' ;; esac
STAND_IN
    stand_in dpkg-checkbuilddeps <<<'exit 0'
    stand_in sudo <<<'exec "$@"'
    stand_in apt-get <<<'echo "E: no apt-get in the scratch checkout" >&2; exit 100'
    stand_in usermod <<<':'
}

# stand_in NAME: the stand-in NAME in $bin, its body from standard input, which
# runs after it has recorded "NAME ARGUMENT..." in $calls.
stand_in() {
    {
        echo '#!/bin/bash'
        printf 'printf "%%s\\n" "%s $*" >>%q\n' "$1" "$calls"
        cat
    } >"$bin/$1"
    chmod +x "$bin/$1"
}

# replace PATH: a file of the scratch checkout replaced by a script read from
# standard input, with the same shebang line the stand-ins have.
replace() {
    { echo '#!/bin/bash'; cat; } >"$checkout/$1"
    chmod +x "$checkout/$1"
}

# called PATTERN: how many of the stand-ins' calls match the extended PATTERN, whole.
called() {
    grep -c -x -E "$1" "$calls" || true
}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds, for 30 s at most.
wait_for() {
    local what=$1 deadline=$((SECONDS + 30))
    shift
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$what did not happen within 30 s" >&2
            return 1
        fi
        sleep 0.05
    done
}

# fail_with MESSAGE: fails the test, saying why, with what the command printed.
fail_with() {
    printf '%s\n--- what it printed ---\n%s\n' "$1" "${output:-}" >&2
    return 1
}
