#!/usr/bin/env bats
# The subordinate ids a user without any gets: 65536 that no range of
# /etc/subuid or /etc/subgid holds, past 100000, read from scratch copies.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    source "$repo/scripts/lib/common.sh"
}

# Each case: the subuid file, the subgid file ("-" for none), the first id given.
cases=(
    "|" "|" 100000
    "root:100000:65536|" "root:100000:65536|" 165536
    "a:100000:65536|b:165536:65536|" "a:100000:65536|" 231072
    "a:100000:65536|" "a:100000:65536|c:300000:1000|" 301000
    "b:200000:65536|a:100000:65536|" "b:200000:65536|a:100000:65536|" 265536
    "a:1000:500|" "-" 100000
    "a:500000:10|" "-" 500010
)

@test "the ids given are past every range of either file, and no fewer than 100000" {
    local i uids gids expected start from to
    for ((i = 0; i < ${#cases[@]}; i += 3)); do
        uids=$BATS_TEST_TMPDIR/subuid gids=$BATS_TEST_TMPDIR/subgid expected=${cases[i + 2]}
        tr '|' '\n' <<<"${cases[i]}" >"$uids"
        rm -f "$gids"
        [ "${cases[i + 1]}" = - ] || tr '|' '\n' <<<"${cases[i + 1]}" >"$gids"
        start=$(next_subordinate_ids "$uids" "$gids")
        [ "$start" = "$expected" ] ||
            fail_with "given ${cases[i]} and ${cases[i + 1]}: $start, not $expected"
        # And none of the 65536 is in a range already given, whatever the case says.
        while IFS=: read -r _ from to; do
            [ -n "$to" ] || continue
            [ $((start + 65535)) -lt "$from" ] || [ "$start" -ge $((from + to)) ] ||
                fail_with "$start-$((start + 65535)) overlaps $from+$to"
        done < <(cat "$uids" "$gids" 2>/dev/null)
    done
}
