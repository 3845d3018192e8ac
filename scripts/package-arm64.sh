# The arm64 package, cross-built from the same debian/ with Debian's own
# cross-building (dpkg-buildpackage -a arm64); sourced by scripts/package.

# Debian's cross toolchain for arm64, and what runs the arm64 program on this
# machine: qemu's user-mode emulator and the arm64 build of Mesa's software
# driver beside the libraries the package depends on (scripts/test --platforms).
ARM64_CROSS_TOOLS=(crossbuild-essential-arm64)
ARM64_RUNTIME=(qemu-user-static libc6:arm64 libstdc++6:arm64 libgl1:arm64 libglx-mesa0:arm64
    libgl1-mesa-dri:arm64 libglu1-mesa:arm64 libglut3.12:arm64)

# arm64_architecture: adds arm64 to dpkg's architectures where it is missing, so
# that apt installs arm64 libraries beside the machine's own (multiarch); the
# installs after it read arm64's package lists with their own update.
arm64_architecture() {
    dpkg --print-foreign-architectures | grep -qx arm64 && return 0
    apt_logged "Adding arm64 to dpkg's architectures (dpkg --add-architecture arm64), for cross-building" \
        "dpkg --add-architecture arm64" dpkg --add-architecture arm64
}

# arm64_build_depends: installs debian/control's Build-Depends for an arm64 host
# (the tools for this machine, the libraries for arm64), where they are not met.
arm64_build_depends() {
    local apt=(apt-get -o DPkg::Lock::Timeout=600)
    dpkg-checkbuilddeps -a arm64 -P cross,nocheck debian/control 2>/dev/null && return 0
    apt_logged "Installing the arm64 build dependencies (apt-get build-dep -a arm64 ./)" \
        "apt-get update && apt-get build-dep -y -a arm64 -P cross,nocheck ./" \
        sh -c '"$@" update -q && "$@" build-dep -y -q --no-install-recommends -a arm64 -P cross,nocheck ./' \
        sh "${apt[@]}"
}

arm64_setup() {
    install_missing "${PACKAGE_TOOLS[@]}" "${ARM64_CROSS_TOOLS[@]}"
    arm64_architecture
    arm64_build_depends
}

# arm64_runtime: all that running the arm64 program needs here.
arm64_runtime() {
    arm64_architecture
    install_missing "${ARM64_RUNTIME[@]}"
}

# arm64_key: names the source as a fresh clone has it (every file's name, mode and
# bytes), the versions of the tools that build it and of every arm64 package
# installed (the build dependencies among them).
arm64_key() {
    local files
    files=$(source_files | LC_ALL=C sort)
    {
        printf '%s\n' "$files" | tr '\n' '\0' | xargs -0 sha256sum
        printf '%s\n' "$files" | tr '\n' '\0' | xargs -0 stat -c '%a %n'
        dpkg-query -W -f '${Package} ${Version}\n' "${PACKAGE_TOOLS[@]}" "${ARM64_CROSS_TOOLS[@]}" \
            cmake g++-aarch64-linux-gnu binutils-aarch64-linux-gnu 2>/dev/null || true
        dpkg-query -W -f '${Package}:${Architecture} ${Version}\n' | grep ':arm64 ' || true
    } | sha256sum | cut -c1-20
}

# package_arm64 OUT: build/quelvane_<version>_arm64.deb and its -dbgsym package in
# OUT, with the .buildinfo and .changes of a binary-only build (the source package
# is the host build's). Kept while the source and the tools stay the same.
package_arm64() {
    local out=$1
    arm64_setup
    local version key stamp
    version=$(dpkg-parsechangelog -S Version)
    key=$(arm64_key)
    stamp="$out/quelvane_${version}_arm64.key"
    local made=("$out/quelvane_${version}_arm64.deb" "$out/quelvane-dbgsym_${version}_arm64.deb"
        "$out/quelvane_${version}_arm64.buildinfo" "$out/quelvane_${version}_arm64.changes")
    if [ "$(cat "$stamp" 2>/dev/null)" = "$key" ] && ls "${made[@]}" >/dev/null 2>&1; then
        echo "The arm64 package of this source is built already:"
        ls "${made[0]}"
        return 0
    fi
    rm -f "$stamp" "${made[@]}"

    local work="$out/package-arm64"
    local source="$work/quelvane"
    rm -rf "$work"
    copy_source "$source"
    # The same flags, stripping and file list as the host's package, for arm64:
    # debhelper hands CMake the cross compiler and the arm64 library paths. The
    # usual profiles of a cross build: arm64 programs do not run here (the tests
    # are off in debian/rules anyway).
    (cd "$source" && DEB_BUILD_OPTIONS=nocheck \
        dpkg-buildpackage -a arm64 --build-profiles=cross,nocheck --build=any --no-sign -Jauto)
    mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out"/
    rm -rf "$work"
    printf '%s\n' "$key" >"$stamp"
    ls "${made[0]}"
}
