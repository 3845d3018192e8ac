# The Windows build, sourced by scripts/package for `scripts/package windows`:
# freeglut and the viewer cross-built with mingw-w64, then zipped for Windows users.

# Debian packages that make the Windows build: the compiler (the win32 thread
# model, which needs no winpthreads), dpkg-source to unpack freeglut's source
# package, icotool for the icon, python3 for the zip and the mingw-w64 notice.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-win32 cmake make dpkg-dev icoutils python3)
# The freeglut that the Linux build links, as Debian's source package.
FREEGLUT_SOURCE_VERSION=3.4.0-1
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

# fetch_freeglut_source DIR: freeglut's Debian source package unpacked in
# DIR/freeglut, fetched once with apt through a configuration of its own in DIR
# (the system's apt sources stay as they are); apt checks the signatures.
fetch_freeglut_source() {
    local dir=$1
    [ -f "$dir/freeglut/.fetched" ] && return 0
    rm -rf "$dir"
    mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/sources.list.d" "$dir/download"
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
    (cd "$dir/download" && apt-get -c "$dir/apt/apt.conf" -q source "freeglut=$FREEGLUT_SOURCE_VERSION")
    mv "$dir/download/freeglut-${FREEGLUT_SOURCE_VERSION%-*}" "$dir/freeglut"
    touch "$dir/freeglut/.fetched"
}

# build_windows_freeglut SOURCE DIR: freeglut as a static library for Windows,
# with GL/glut.h as on Linux, built with the viewer's toolchain and installed in
# DIR/install; built again only when the toolchain or these settings change.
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

# windows_licence_notices COMPILER DIR: the notices of the runtimes COMPILER
# links into the program, taken from the Debian packages that ship them, in
# DIR/gcc-runtime.txt and DIR/mingw-w64-runtime.txt.
windows_licence_notices() {
    local compiler=$1 dir=$2
    local version libstdcxx gcc_package crt mingw_package
    version=$("$compiler" -dumpversion)
    libstdcxx=$(readlink -f "$("$compiler" -print-file-name=libstdc++.a)")
    gcc_package=$(dpkg -S "$libstdcxx" | cut -d: -f1)
    crt=$(readlink -f "$("$compiler" -print-file-name=libmingwex.a)")
    mingw_package=$(dpkg -S "$crt" | cut -d: -f1)
    mkdir -p "$dir"
    # GCC's runtime (libgcc, libstdc++) is GPL-3 with the GCC Runtime Library
    # Exception. No package ships the exception as a file of its own; the
    # compiler's copyright file holds its text, which is taken from there alone,
    # without that file's account of the GCC packaging it was written for.
    {
        cat <<TEXT
The GCC runtime in quelvane.exe
===============================
quelvane.exe holds parts of the runtime libraries of GCC ${version%%[!0-9]*}
(libgcc and libstdc++), linked into it by the compiler that built it:
$(basename "$compiler") $version, of the Debian package
$gcc_package $(dpkg-query -W -f='${Version}' "$gcc_package").

These libraries are free software under the GNU General Public License,
version 3, with the GCC Runtime Library Exception, version 3.1, which lets
them be combined with a program under any licence. Both texts follow: the
exception as that package's copyright file states it, then the licence.


TEXT
        awk '/^GCC RUNTIME LIBRARY EXCEPTION$/ {on = 1}
             on {print}
             on && /requirements of the license of GCC\.$/ {found = 1; exit}
             END {exit !found}' "/usr/share/doc/$gcc_package/copyright"
        printf '\n\n'
        cat /usr/share/common-licenses/GPL-3
    } >"$dir/gcc-runtime.txt"
    # mingw-w64's runtime (its start-up code and C runtime libraries): the
    # paragraphs of its package's copyright file for all its files and for the
    # runtime's (mingw-w64-crt), with the licences they name.
    {
        cat <<TEXT
The mingw-w64 runtime in quelvane.exe
=====================================
quelvane.exe holds the start-up code and C runtime libraries of mingw-w64
(mingw-w64-crt), of the Debian package
$mingw_package $(dpkg-query -W -f='${Version}' "$mingw_package").
Their licences follow, as that package's copyright file states them.


TEXT
        python3 - "/usr/share/doc/$mingw_package/copyright" <<'PY'
import re, sys

paragraphs = [p for p in re.split(r"\n[ \t]*\n", open(sys.argv[1], encoding="utf-8").read()) if p.strip()]

def field(paragraph, name):
    match = re.search(rf"^{name}:[ \t]*(.*(?:\n[ \t]+.*)*)", paragraph, re.M)
    return match.group(1) if match else None

chosen, named = [paragraphs[0]], set()
for paragraph in paragraphs[1:]:
    files = field(paragraph, "Files")
    if files is not None and any(f == "*" or f.startswith("mingw-w64-crt/") for f in files.split()):
        chosen.append(paragraph)
        licence = field(paragraph, "License")
        if "\n" not in licence:  # a name alone: its text is a paragraph of its own
            named.update(re.split(r"\s+(?:and|or)\s+", licence.strip()))
for paragraph in paragraphs[1:]:
    if field(paragraph, "Files") is None and (field(paragraph, "License") or "").split("\n")[0].strip() in named:
        chosen.append(paragraph)
print("\n\n".join(p.strip("\n") for p in chosen))
PY
    } >"$dir/mingw-w64-runtime.txt"
}

# package_windows OUT: the Windows program built with the windows preset, and
# OUT/quelvane-1.0.0-windows-x64.zip holding it, the licences and a README, the
# text files with Windows line ends. Two builds of the same source give the same
# bytes, wherever the checkout is: fixed dates and order in the zip.
package_windows() {
    local out=$1
    install_missing "${WINDOWS_PACKAGES[@]}"
    fetch_freeglut_source "$PWD/build/windows-freeglut-source"
    build_windows_freeglut "$PWD/build/windows-freeglut-source/freeglut" "$PWD/build/windows-freeglut"
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)"

    # The licences of the runtimes that the compiler the build used links in.
    local compiler
    compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' build/windows/CMakeFiles/[0-9]*/CMakeCXXCompiler.cmake | head -n 1)
    windows_licence_notices "$compiler" build/windows-licences

    local zip="$out/$WINDOWS_ZIP_NAME.zip"
    # The date of the last changelog entry, as the Debian package takes it.
    local epoch
    epoch=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
    python3 - "$zip" "$epoch" \
        quelvane.exe=build/windows/quelvane.exe \
        README.txt=data/windows/README.txt \
        LICENSE.txt=LICENSE \
        licenses/freeglut.txt=build/windows-freeglut-source/freeglut/COPYING \
        licenses/mingw-w64-runtime.txt=build/windows-licences/mingw-w64-runtime.txt \
        licenses/gcc-runtime.txt=build/windows-licences/gcc-runtime.txt <<'PY'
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
