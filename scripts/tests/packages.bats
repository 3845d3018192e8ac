#!/usr/bin/env bats
# Which packages the scripts install from a list: every word of a line before
# its comment, each once; and every list of the tree keeps to the README's form,
# one package a line with why.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    source scripts/lib/common.sh
}

@test "a list names every word before each line's comment, each once, in order" {
    printf '%s\n' \
        '# a comment of a line of its own' \
        'one            # why one' \
        "two three	four # several on a line, a tab among them" \
        '   # an indented comment' \
        'five# a comment right after the name' \
        '' \
        '	six' \
        'one            # named again' >list
    printf '%s\n' "seven  # in a second list" >second
    run packages_in list second
    [ "$status" -eq 0 ] || fail_with "packages_in failed"
    [ "$output" = "$(printf '%s\n' one two three four five six seven)" ] ||
        fail_with "not the packages the lists name"
}

@test "install_listed asks apt for just the listed packages that are missing" {
    stand_in dpkg-query <<'STAND_IN'
case "${*: -1}" in two) printf 'install ok installed' ;; esac
STAND_IN
    stand_in apt-get <<<'exit 0'
    printf '%s\n' 'one   # why' 'two three  # why' >list
    run install_listed list
    [ "$status" -eq 0 ] || fail_with "install_listed failed"
    [ "$(called 'apt-get install -y -q --no-install-recommends one three')" -eq 1 ] ||
        fail_with "apt-get was not asked for one and three alone: $(cat "$calls")"
    [ "$output" = "Installing one three (apt's output: build/logs/apt.log)" ] ||
        fail_with "not the one line that says what it installs"
}

@test "every package list of the tree names one package a line, with why" {
    local list line count=0
    while IFS= read -r list; do
        count=$((count + 1))
        while IFS= read -r line; do
            case "$line" in '' | '#'*) continue ;; esac
            [[ "$line" =~ ^[a-z0-9][a-z0-9.+-]*\ +#\ .+ ]] ||
                fail_with "$list: '$line' is not one package with a comment on why"
        done <"$list"
    done < <(find . -path ./build -prune -o -type f -name '*packages' -print)
    [ "$count" -gt 0 ] || fail_with "no package list found"
}
