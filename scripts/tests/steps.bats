#!/usr/bin/env bats
# scripts/test's steps: their order, each said in one line with its log and
# nothing else on success, what each took and what the run found in
# build/logs/timings.tsv, and on a failure its cause with the end of its log.
# Stand-ins for cmake, ctest, bats and shellcheck record what they are asked.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    git init -q && git add -A && git -c user.name=Scratch -c user.email=scratch@example.org commit -q -m scratch
    export HOME=$BATS_TEST_TMPDIR/home
    stand_in cmake <<<'echo "-- Configuring done"; echo "[100%] Built target quelvane"'
    stand_in shellcheck <<<':'
    stand_in bats <<<'echo "1..1"; echo "ok 1 a test of the scripts"'
    stand_in ctest <<'STAND_IN'
while [ $# -gt 0 ]; do
    case "$1" in --preset) preset=$2 ;; --output-junit) junit=$2 ;; esac
    shift
done
echo "<testsuite><testcase name=\"A.Test\" time=\"0.5\"/></testsuite>" >"$junit"
echo "      Start  1: A.Test"
echo " 1/1 Test  #1: A.Test .........................   Passed    0.50 sec"
echo "100% tests passed, 0 tests failed out of 1"
STAND_IN
}

# steps_of TIMINGS: the names of the steps a timings.tsv records, in order.
steps_of() {
    awk -F '\t' '$1 == "step" { print $2 }' "$1"
}

@test "scripts/test runs each step in order, saying each in a line with its log, and nothing more" {
    run scripts/test
    [ "$status" -eq 0 ] || fail_with "scripts/test failed"
    local expected
    expected=$(printf '%s\n' "cmake --preset lint" "cmake --build --preset lint -j $(nproc)" \
        "shellcheck --external-sources .*" "bats --formatter tap scripts/tests" \
        "cmake --preset default" "cmake --build --preset default -j $(nproc)" \
        "ctest --preset default -j $(nproc) --output-junit $checkout/build/logs/ctest-default.xml" \
        "cmake --preset asan" "cmake --build --preset asan -j $(nproc)" "ctest --preset asan .*" \
        "cmake --preset release" "cmake --build --preset release -j $(nproc)" "ctest --preset release .*")
    paste -d '\n' <(grep -v -E '^(dpkg-|usermod)' "$calls") <(echo "$expected") |
        while IFS= read -r call && IFS= read -r pattern; do
            [[ "$call" =~ ^$pattern$ ]] || fail_with "$(printf 'called, in order:\n%s\nnot:\n%s' "$(cat "$calls")" "$expected")"
        done
    local line count=0
    while IFS= read -r line; do
        count=$((count + 1))
        [[ "$line" =~ ^[A-Z].*\ \(its\ log:\ (build/logs/[^ ]+)\)$ ]] && [ -f "${BASH_REMATCH[1]}" ] ||
            [[ "$line" =~ ^Gave\ .*\ the\ subordinate\ ids\  ]] ||
            fail_with "not a step said with its log: '$line'"
    done <<<"$output"
    [ "$count" -ge 9 ] || fail_with "fewer lines than steps"
    [ "$(steps_of build/logs/timings.tsv | paste -s -d ,)" = "lint,scripts,build default,test default,build asan,test asan,build release,test release" ] ||
        fail_with "the steps of timings.tsv: $(steps_of build/logs/timings.tsv | paste -s -d ,)"
    grep -q -x -F "$(printf 'commit\t%s' "$(git rev-parse HEAD)")" build/logs/timings.tsv ||
        fail_with "timings.tsv does not name the commit: $(cat build/logs/timings.tsv)"
    grep -q -x -F "$(printf 'installed\t0')" build/logs/timings.tsv || fail_with "not that nothing was installed"
    grep -q -x -F "$(printf 'build-roots\tmissing')" build/logs/timings.tsv ||
        fail_with "not that the build roots were missing"
    [ -f build/logs/ctest-release.xml ] || fail_with "no JUnit report of ctest's"
}

@test "scripts/test --platforms builds the default tree with the platforms preset and tests it on each platform" {
    run scripts/test --platforms
    [ "$status" -eq 0 ] || fail_with "scripts/test --platforms failed"
    [ "$(called 'cmake --preset platforms')" -eq 1 ] && [ "$(called 'cmake --preset default')" -eq 0 ] ||
        fail_with "the default tree not configured with the platforms preset: $(cat "$calls")"
    [ "$(grep -o -E '^ctest --preset [a-z0-9]+' "$calls" | cut -d ' ' -f 3 | paste -s -d ,)" = default,asan,release,windows,arm64 ] ||
        fail_with "not the test presets in order: $(cat "$calls")"
    [ "$(steps_of build/logs/timings.tsv | paste -s -d ,)" = "lint,scripts,build default,test default,build asan,test asan,build release,test release,test windows,test arm64" ] ||
        fail_with "the steps of timings.tsv: $(steps_of build/logs/timings.tsv | paste -s -d ,)"
}

@test "a failed test step names the tests that failed, with their output, and ends the run" {
    stand_in ctest <<'STAND_IN'
case "$*" in *"--preset asan"*) ;; *) exit 0 ;; esac
cat <<'LOG'
      Start  1: Good.One
 1/2 Test  #1: Good.One .........................   Passed    0.01 sec
      Start  2: Bad.Two
 2/2 Test  #2: Bad.Two ..........................***Failed    0.02 sec
Bad.Two: expected 1, got 2

50% tests passed, 1 tests failed out of 2

Total Test time (real) =   0.03 sec

The following tests FAILED:
	  2 - Bad.Two (Failed)
Errors while running CTest
LOG
exit 8
STAND_IN
    run scripts/test
    [ "$status" -ne 0 ] || fail_with "a failed test passed scripts/test"
    [[ "$output" == *"The asan preset's tests failed; what ctest said of those that failed (build/logs/test-asan.log):"*"***Failed"*"Bad.Two: expected 1, got 2"*"The following tests FAILED:"*"2 - Bad.Two (Failed)"* ]] ||
        fail_with "not the failed test with its output"
    [[ "$output" != *Good.One* ]] || fail_with "a test that passed is shown"
    [ "$(called 'cmake --preset release')" -eq 0 ] || fail_with "the run went on"
}

@test "a failed build names itself, with the end of its log" {
    stand_in cmake <<'STAND_IN'
[ "$*" = "--build --preset asan -j $(nproc)" ] || exit 0
echo "src/app/main.cpp:1:1: error: a planted error"
exit 1
STAND_IN
    run scripts/test
    [ "$status" -ne 0 ] || fail_with "a failed build passed scripts/test"
    [[ "$output" == *"Building the asan preset failed; the end of build/logs/build-asan.log:"*"error: a planted error"* ]] ||
        fail_with "not the build's failure with its log's end"
    [ "$(called 'ctest --preset asan.*')" -eq 0 ] || fail_with "the run went on"
}

@test "a step that a signal ended says which, and for SIGKILL that the kernel's OOM killer sends it" {
    local oom="ended by signal 9 (SIGKILL), which the kernel's OOM killer sends when memory runs out"
    local program body expected
    # Each case, a line of fields apart by tabs: the stand-in that ends so, its
    # body, and what the failure must say, where \n is a line's end.
    while IFS=$'\t' read -r program body expected; do
        cp "$bin/$program" "$BATS_TEST_TMPDIR/usual"
        stand_in "$program" <<<"$body"
        run scripts/test
        [ "$status" -ne 0 ] || fail_with "scripts/test passed with $program ended by a signal"
        expected=$(printf '%b' "$expected")
        [[ "$output" == *"$expected"* ]] || fail_with "not said: $expected"
        cp "$BATS_TEST_TMPDIR/usual" "$bin/$program"
    done <<CASES
cmake	[ "\$*" = "--build --preset asan -j \$(nproc)" ] || exit 0; kill -KILL \$\$	Building the asan preset failed, $oom; the end of build/logs/build-asan.log:
ctest	case "\$*" in *"--preset default"*) kill -SEGV \$\$ ;; esac	The default preset's tests failed, ended by signal 11 (SIGSEGV); what ctest said of those that failed (build/logs/test-default.log):
bats	kill -KILL \$\$	The scripts' own suite failed, $oom; what bats said of the tests that failed (build/logs/scripts-tests.log):
ctest	printf '%s\n' '      Start  1: Big.One' ' 1/1 Test  #1: Big.One ....Subprocess killed***Exception:   9.50 sec' '' '0% tests passed, 1 tests failed out of 1'; exit 8	Big.One ....Subprocess killed***Exception:   9.50 sec\n    ($oom)
CASES
}
