# The Windows build, sourced by scripts/package for `scripts/package windows`:
# freeglut and the viewer cross-built with mingw-w64, then zipped for Windows users.

# Debian packages that make the Windows build: the compiler (the win32 thread
# model, which needs no winpthreads), dpkg-source to unpack freeglut's source
# package, icotool for the icon, python3 for the zip.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-win32 cmake make dpkg-dev icoutils python3)
# The freeglut that the Linux build links, as Debian's source package: the
# version the machine's release has (fetch_freeglut_source sets it).
FREEGLUT_SOURCE_VERSION=""
WINDOWS_ZIP_NAME=quelvane-1.0.0-windows-x64

# windows_source_entries: the archives the machine's apt uses, again as deb-src
# entries in deb822 form: the same URIs, suites, components and keys.
windows_source_entries() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        # One-line form: deb [options] URI SUITE COMPONENT...
        awk '$1 == "deb" {
            sub(/^deb[ \t]+/, "")
            options = ""
            if ($0 ~ /^\[/) { options = substr($0, 2, index($0, "]") - 2); sub(/^\[[^]]*\][ \t]*/, "") }
            printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $1, $2
            for (i = 3; i <= NF; i++) printf " %s", $i
            printf "\n"
            n = split(options, option, /[ \t]+/)
            for (i = 1; i <= n; i++) if (option[i] ~ /^signed-by=/) { sub(/^signed-by=/, "", option[i]); printf "Signed-By: %s\n", option[i] }
            printf "\n"
        }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # deb822 form: the stanzas of type deb that are not disabled, with the
        # fields a source entry needs. Continuation lines (an inline key) stay
        # with their field.
        awk 'function flush() {
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no")
                    printf "Types: deb-src\n%s\n\n", fields
                types = ""; enabled = ""; fields = ""; keep = 0
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { if (keep) fields = fields "\n" $0; next }
            {
                name = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
                gsub(/^[ \t]+|[ \t]+$/, "", value)
                keep = 0
                if (name == "types") types = value
                else if (name == "enabled") enabled = value
                else if (name == "uris" || name == "suites" || name == "components" || name == "signed-by") {
                    fields = fields (fields == "" ? "" : "\n") $0; keep = 1
                }
            }
            END { flush() }' "$file"
    done
}

# fetch_freeglut_source DIR: freeglut's Debian source package, the newest version
# the machine's archives have, unpacked in DIR/VERSION/freeglut (kept for each
# version) and named in FREEGLUT_SOURCE_VERSION and FREEGLUT_SOURCE. Fetched with
# apt through a configuration of its own in DIR/apt (the system's apt sources
# stay as they are); apt checks the signatures.
fetch_freeglut_source() {
    local dir=$1 version candidate
    mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/sources.list.d"
    windows_source_entries >"$dir/apt/sources.list.d/sources.sources"
    : >"$dir/apt/sources.list"
    # Read after the system's configuration (apt-get -c), so that it wins, and
    # without the system's hooks on update, which would refresh caches of the
    # system's own (AppStream, PackageKit) from these lists.
    cat >"$dir/apt/apt.conf" <<CONF
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
Dir::Etc::SourceList "$dir/apt/sources.list";
Dir::Etc::SourceParts "$dir/apt/sources.list.d";
Dir::State::Lists "$dir/apt/lists";
Dir::Cache "$dir/apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
CONF
    apt-get -c "$dir/apt/apt.conf" -q update >"$dir/apt/update.log" 2>&1 ||
        { cat "$dir/apt/update.log" >&2; return 1; }
    version=""
    for candidate in $(apt-cache -c "$dir/apt/apt.conf" showsrc --only-source freeglut |
        awk '$1 == "Version:" { print $2 }'); do
        if [ -z "$version" ] || dpkg --compare-versions "$candidate" gt "$version"; then
            version=$candidate
        fi
    done
    [ -n "$version" ] || { echo "The archives have no freeglut source package" >&2; return 1; }
    FREEGLUT_SOURCE_VERSION=$version
    FREEGLUT_SOURCE=$dir/$version/freeglut
    [ -f "$FREEGLUT_SOURCE/.fetched" ] && return 0
    rm -rf "${dir:?}/$version"
    mkdir -p "$dir/$version/download"
    if ! (cd "$dir/$version/download" &&
        apt-get -c "$dir/apt/apt.conf" -q source "freeglut=$version" >"$dir/$version/source.log" 2>&1); then
        # An archive that serves the upstream tarball but not Debian's files of
        # this revision (a partial mirror): the upstream source, which is what the
        # static Windows library is built from, checked against the archive's hash.
        local orig
        orig=$(apt-get -c "$dir/apt/apt.conf" -q source --print-uris "freeglut=$version" |
            awk -v want="freeglut_${version%-*}.orig.tar." 'index($2, want) == 1 { gsub("'"'"'", "", $1); print $1, $2, $4 }')
        [ -n "$orig" ] || { cat "$dir/$version/source.log" >&2; return 1; }
        set -- $orig
        echo "The archive serves only the upstream part of freeglut $version's source: building $2"
        /usr/lib/apt/apt-helper download-file "$1" "$dir/$version/download/$2" "$3" >>"$dir/$version/source.log" 2>&1 ||
            { cat "$dir/$version/source.log" >&2; return 1; }
        tar -C "$dir/$version/download" -xf "$dir/$version/download/$2"
    fi
    mv "$dir/$version/download/freeglut-${version%-*}" "$FREEGLUT_SOURCE"
    rm -rf "$dir/$version/download"
    touch "$FREEGLUT_SOURCE/.fetched"
}

# build_windows_freeglut SOURCE DIR: freeglut as a static library for Windows,
# with GL/glut.h as on Linux, built with the viewer's toolchain and installed in
# DIR/install; built again only when its version, the toolchain or these settings change.
# No build path goes into it.
build_windows_freeglut() {
    local source=$1 dir=$2
    local settings=(
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
        -DCMAKE_BUILD_TYPE=Release
        -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_DEMOS=OFF
        -DCMAKE_C_FLAGS="-ffile-prefix-map=$source/= -ffile-prefix-map=$dir/build/="
        -DCMAKE_INSTALL_PREFIX="$dir/install"
    )
    local stamp
    stamp=$({ printf '%s\n' "$FREEGLUT_SOURCE_VERSION" "${settings[@]}"; cat cmake/mingw-w64-x86_64.cmake; } | sha256sum)
    [ -f "$dir/stamp" ] && [ "$(cat "$dir/stamp")" = "$stamp" ] && return 0
    rm -rf "$dir"
    cmake -S "$source" -B "$dir/build" "${settings[@]}" >"$dir.log" 2>&1 &&
        cmake --build "$dir/build" -j "$(nproc)" >>"$dir.log" 2>&1 &&
        cmake --install "$dir/build" >>"$dir.log" 2>&1 ||
        { cat "$dir.log" >&2; return 1; }
    printf '%s\n' "$stamp" >"$dir/stamp"
}

# package_windows OUT: the Windows program built with the windows preset, and
# OUT/quelvane-1.0.0-windows-x64.zip holding it, the licences and a README, the
# text files with Windows line ends. Two builds of the same source give the same
# bytes, wherever the checkout is: fixed dates and order in the zip.
package_windows() {
    local out=$1
    install_missing "${WINDOWS_PACKAGES[@]}"
    fetch_freeglut_source "$PWD/build/windows-freeglut-source"
    build_windows_freeglut "$FREEGLUT_SOURCE" "$PWD/build/windows-freeglut"
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)"

    local zip="$out/$WINDOWS_ZIP_NAME.zip"
    # The date of the last changelog entry, as the Debian package takes it.
    local epoch
    epoch=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
    python3 - "$zip" "$epoch" \
        quelvane.exe=build/windows/quelvane.exe \
        README.txt=data/windows/README.txt \
        LICENSE.txt=LICENSE \
        licenses/freeglut.txt="$FREEGLUT_SOURCE/COPYING" \
        licenses/mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright \
        licenses/gcc-runtime.txt=/usr/share/doc/g++-mingw-w64-x86-64-win32/copyright <<'PY'
import os, sys, time, zipfile

zip_path, epoch, entries = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
date = time.gmtime(epoch)[:6]
with zipfile.ZipFile(zip_path + ".part", "w") as archive:
    for entry in entries:
        name, path = entry.split("=", 1)
        with open(path, "rb") as f:
            data = f.read()
        if name.endswith(".txt"):
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        info = zipfile.ZipInfo(name, date_time=date)
        info.create_system = 0  # MS-DOS attributes, as Windows' own zips have
        info.external_attr = 0x20  # archive
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, data, compresslevel=9)
os.replace(zip_path + ".part", zip_path)
PY
    echo "$zip"
}
