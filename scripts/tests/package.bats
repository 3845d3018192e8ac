#!/usr/bin/env bats
# scripts/package: what it passes on to release/debian-package for each
# platform, and where the packages end up. A recording stand-in makes a
# package named after the architecture it was asked for.

setup() {
    # shellcheck source=scripts/tests/fixture.bash
    source "$BATS_TEST_DIRNAME/fixture.bash"
    scratch_checkout
    replace release/debian-package <<EOF_PACKAGE
printf '%s\\n' "debian-package \$* in \$PWD" >>$calls
touch "\$2/quelvane_1.0-1_\${3:-amd64}.deb" "\$2/quelvane_1.0-1_\${3:-amd64}.changes"
ls "\$2"/*.deb
EOF_PACKAGE
}

# Each case: the arguments, the architecture passed on ("" for none), the folder
# of the packages, below the scratch checkout.
cases=(
    "arm64" arm64 build
    "" "" build
    "--output made arm64" arm64 made
    "arm64 --output made" arm64 made
)

@test "each platform's package is built from the checkout and lands where it is asked for" {
    local i arguments arch out passed
    for ((i = 0; i < ${#cases[@]}; i += 3)); do
        arguments=${cases[i]} arch=${cases[i + 1]} out=$checkout/${cases[i + 2]}
        : >"$calls"
        # shellcheck disable=SC2086 # the case's words
        run scripts/package $arguments
        [ "$status" -eq 0 ] || fail_with "scripts/package $arguments failed"
        passed=$(grep '^debian-package ' "$calls")
        [[ "$passed" =~ ^debian-package\ \.\ (/[^ ]+)${arch:+ $arch}\ in\ $checkout$ ]] ||
            fail_with "scripts/package $arguments passed on: $passed"
        [ "${BASH_REMATCH[1]}" != "$out" ] || fail_with "it had debian-package empty $out"
        [ "$output" = "$out/quelvane_1.0-1_${arch:-amd64}.deb" ] || fail_with "not the package's path"
        [ -f "$out/quelvane_1.0-1_${arch:-amd64}.changes" ] || fail_with "the .changes is not in $out"
    done
}

@test "no two platforms, and no platform it does not know" {
    local arguments
    for arguments in "arm64 windows" "arm64 arm64" i386 "--output"; do
        # shellcheck disable=SC2086 # the case's words
        run scripts/package $arguments
        [ "$status" -eq 2 ] || fail_with "scripts/package $arguments: exit status $status, not 2"
        [ "$(called 'debian-package.*')" -eq 0 ] || fail_with "scripts/package $arguments built"
    done
}
