#!/usr/bin/env bats
# scripts/test's steps: each tree built after the builds it uses and after what
# its preset fetches from the archive, each test preset run after its tree's
# build, each step said in one line with its log and nothing else on success,
# what each took in build/logs/timings.tsv, and on a failure its cause with the
# end of its log. Stand-ins for cmake (but for its reading of the presets,
# which is CMake's own), ctest, bats, shellcheck and the fetching steps record
# what they are asked; what the presets say of one another is read from
# CMakePresets.json itself.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    git init -q && git add -A && git -c user.name=Scratch -c user.email=scratch@example.org commit -q -m scratch
    export HOME=$BATS_TEST_TMPDIR/home
    # The network interfaces each configure and build sees, as its own network
    # namespace lists them.
    stand_in cmake <<STAND_IN
[ "\${*: -1}" != -N ] || exec /usr/bin/cmake "\$@"
printf '%s: %s\\n' "\$*" "\$(awk -F: 'NR > 2 { gsub(/ /, "", \$1); print \$1 }' /proc/net/dev | paste -s -d ,)" \
    >>$BATS_TEST_TMPDIR/networks
echo "-- Configuring done"; echo "[100%] Built target quelvane"
STAND_IN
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
    local tool
    for tool in debian-source sysroot; do
        replace "machine/$tool" <<EOF_TOOL
printf '%s\\n' "machine/$tool \$*" >>$calls
EOF_TOOL
    done
}

# steps_of TIMINGS: the names of the steps a timings.tsv records, in order.
steps_of() {
    awk -F '\t' '$1 == "step" { print $3 }' "$1"
}

# presets KIND: of CMakePresets.json, each preset of that kind (configure or
# test) as "NAME CONFIGURE-PRESET CACHE-VARIABLE=VALUE...", its own and those
# it inherits.
presets() {
    /usr/bin/python3 - "$1" <<'PY'
import json, sys
presets = json.load(open("CMakePresets.json"))
configure = {p["name"]: p for p in presets["configurePresets"]}
def variables(name):
    preset = configure[name]
    inherits = preset.get("inherits", [])
    found = {}
    for parent in [inherits] if isinstance(inherits, str) else inherits:
        found.update(variables(parent))
    found.update(preset.get("cacheVariables", {}))
    return found
for preset in presets[sys.argv[1] + "Presets"]:
    if preset.get("hidden"):
        continue
    tree = preset.get("configurePreset", preset["name"])
    pairs = [f"{k}={v}" for k, v in variables(tree).items()]
    print(preset["name"], tree, *pairs)
PY
}

# first_call PATTERN: the line number in $calls of the first call matching the
# extended PATTERN, whole; nothing where none does.
first_call() {
    grep -n -x -E "$1" "$calls" | head -n 1 | cut -d : -f 1
}

# earlier FIRST SECOND: whether both are line numbers and FIRST is the smaller.
earlier() {
    [ -n "$1" ] && [ -n "$2" ] && [ "$1" -lt "$2" ]
}

# expect_builds_in_order: every tree built was configured first, after the
# builds it uses (its QUELVANE_NAME_BUILD variables) and after what was fetched
# into the folders its preset names (the freeglut source, the sysroot); every
# test preset ran after its tree was built.
expect_builds_in_order() {
    local name tree variable pair built configured used fetched
    while read -r name tree pairs; do
        built=$(first_call "cmake --build --preset $name -j $(nproc)")
        [ -n "$built" ] || continue
        configured=$(first_call "cmake --preset $name")
        earlier "$configured" "$built" || fail_with "$name built, not configured first"
        for pair in $pairs; do
            variable=${pair%%=*}
            if [[ $variable =~ ^QUELVANE_([A-Z0-9]+)_BUILD$ ]]; then
                used=$(first_call "cmake --build --preset ${BASH_REMATCH[1],,} -j $(nproc)")
                earlier "$used" "$configured" ||
                    fail_with "$name configured before the ${BASH_REMATCH[1],,} build it uses: $(cat "$calls")"
            elif [ "$variable" = QUELVANE_FREEGLUT_SOURCE ] || [ "$variable" = CMAKE_SYSROOT ]; then
                fetched=$(grep -n -E "^machine/[a-z-]+ .*$checkout/${pair#*=\$\{sourceDir\}/}$" "$calls" | head -n 1 | cut -d : -f 1)
                earlier "$fetched" "$configured" ||
                    fail_with "$name configured before its $variable was fetched: $(cat "$calls")"
            fi
        done
    done < <(presets configure)
    while read -r name tree _; do
        local tested
        tested=$(first_call "ctest --preset $name .*")
        [ -n "$tested" ] || continue
        built=$(first_call "cmake --build --preset $tree -j $(nproc)")
        earlier "$built" "$tested" ||
            fail_with "the $name tests ran before the $tree tree was built: $(cat "$calls")"
    done < <(presets test)
}

# expect_steps_said_and_timed: each line of the output a step said with its
# log, each step of timings.tsv once, with its wing, seconds and peak MiB.
expect_steps_said_and_timed() {
    local line
    while IFS= read -r line; do
        [[ "$line" =~ ^[A-Z].*\ \(its\ log:\ (build/logs/[^ ]+)\)$ ]] && [ -f "${BASH_REMATCH[1]}" ] ||
            [[ "$line" =~ ^Gave\ .*\ the\ subordinate\ ids\  ]] ||
            fail_with "not a step said with its log: '$line'"
    done <<<"$output"
    [ "$(steps_of build/logs/timings.tsv | sort | uniq -d)" = "" ] || fail_with "a step twice in timings.tsv"
    awk -F '\t' '$1 == "step" && !($2 ~ /^(program|release)$/ && $4 ~ /^[0-9]+$/ && $5 ~ /^([0-9]+|-)$/) { bad = 1 }
        END { exit bad }' build/logs/timings.tsv ||
        fail_with "a step without its wing, seconds or MiB: $(cat build/logs/timings.tsv)"
}

# tested: the test presets run, in order, with commas.
tested() {
    grep -o -E '^ctest --preset [a-z0-9]+' "$calls" | cut -d ' ' -f 3 | paste -s -d ,
}

@test "scripts/test builds each tree after what it uses and says each step in a line with its log" {
    run scripts/test
    [ "$status" -eq 0 ] || fail_with "scripts/test failed"
    expect_builds_in_order
    expect_steps_said_and_timed
    [ "$(tested)" = default,asan,release ] || fail_with "not the test presets of both wings: $(tested)"
    [ "$(called 'cmake --preset (arm64|platforms)')" -eq 0 ] || fail_with "the other platforms built: $(cat "$calls")"
    [ "$(steps_of build/logs/timings.tsv | head -n 2 | paste -s -d ,)" = lint,scripts ] ||
        fail_with "the scripts' checks not first: $(steps_of build/logs/timings.tsv | paste -s -d ,)"
    grep -q -x -F "$(printf 'commit\t%s' "$(git rev-parse HEAD)")" build/logs/timings.tsv ||
        fail_with "timings.tsv does not name the commit: $(cat build/logs/timings.tsv)"
    grep -q -x -F "$(printf 'installed\t0')" build/logs/timings.tsv || fail_with "not that nothing was installed"
    grep -q -x -F "$(printf 'build-roots\tmissing')" build/logs/timings.tsv ||
        fail_with "not that the build roots were missing"
    [ -f build/logs/ctest-release.xml ] || fail_with "no JUnit report of ctest's"
    ! grep -v -E ': lo$' "$BATS_TEST_TMPDIR/networks" ||
        fail_with "a build had a network beside its loopback"
}

@test "scripts/test --platforms builds the Windows and arm64 programs, then the tree of their suites, and tests each" {
    run scripts/test --platforms
    [ "$status" -eq 0 ] || fail_with "scripts/test --platforms failed"
    expect_builds_in_order
    expect_steps_said_and_timed
    [ "$(called 'cmake --preset platforms')" -eq 1 ] || fail_with "no platforms tree: $(cat "$calls")"
    [ "$(tested)" = default,asan,release,windows,arm64 ] || fail_with "not the test presets in order: $(tested)"
}

@test "each step's peak is the most that it and what it started used at once" {
    stand_in ctest <<'STAND_IN'
case "$*" in *"--preset release"*) ;; *) exit 0 ;; esac
# A process that leaves one holding 200 MiB behind as it ends at once, until
# measure-memory has sampled it, for 30 s at most.
/usr/bin/python3 -c 'import os, sys, time
if os.fork() == 0:
    held = bytearray(200 * 1024 * 1024)
    for i in range(0, len(held), 4096): held[i] = 1
    open(sys.argv[1], "w").write(str(os.getpid()))
    time.sleep(60)' "$HELD"
deadline=$((SECONDS + 30))
until [ -s "$HELD" ] && awk -F '\t' '$2 >= 200 { found = 1 } END { exit !found }' build/logs/memory/test-release.tsv; do
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
done
kill "$(cat "$HELD")"
STAND_IN
    export HELD=$BATS_TEST_TMPDIR/held
    run scripts/test
    [ "$status" -eq 0 ] || fail_with "scripts/test failed"
    local peak
    peak=$(awk -F '\t' '$1 == "step" && $3 == "test release" { print $5 }' build/logs/timings.tsv)
    [ "$peak" -ge 200 ] && [ "$peak" -lt 400 ] || fail_with "test release's peak: $peak MiB"
    peak=$(awk -F '\t' '$1 == "step" && $3 == "test asan" { print $5 }' build/logs/timings.tsv)
    [ "$peak" = - ] || [ "$peak" -lt 100 ] || fail_with "test asan's peak: $peak MiB"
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
[ "${*: -1}" != -N ] || exec /usr/bin/cmake "$@"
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

@test "a preset that names no folder for what its build fetches stops the run, saying so" {
    /usr/bin/python3 - <<'PY'
import json
presets = json.load(open("CMakePresets.json"))
for preset in presets["configurePresets"]:
    preset.get("cacheVariables", {}).pop("QUELVANE_FREEGLUT_SOURCE", None)
json.dump(presets, open("CMakePresets.json", "w"))
PY
    run scripts/test
    [ "$status" -ne 0 ] || fail_with "scripts/test went on without freeglut's folder"
    [[ "$output" == *"The windows preset gives no QUELVANE_FREEGLUT_SOURCE (cmake --preset windows -N)"* ]] ||
        fail_with "not the preset and the variable it lacks"
    [ "$(called 'machine/debian-source.*')" -eq 0 ] && [ "$(called 'cmake --preset windows')" -eq 0 ] ||
        fail_with "it fetched or built: $(cat "$calls")"
}
