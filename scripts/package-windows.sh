# The Windows build, sourced by scripts/package for `scripts/package windows`:
# the windows preset builds freeglut and the viewer with mingw-w64 and zips them
# for Windows users (cmake/windows.cmake).

# Debian packages that make the Windows build: the compiler (the win32 thread
# model, which needs no winpthreads), dpkg-source to unpack freeglut's source
# package, icotool for the icon, python3 for the zip, and python3-debian, whose
# deb822 reader picks the mingw-w64 notice out of its package's copyright file.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-win32 cmake make dpkg-dev icoutils python3 python3-debian)
WINDOWS_ZIP_NAME=quelvane-1.0.0-windows-x64

# package_windows OUT: OUT/quelvane-1.0.0-windows-x64.zip, holding the program,
# the licences and a README, the text files with Windows line ends. Two builds
# of the same source give the same bytes, wherever the checkout is.
package_windows() {
    local out=$1
    install_missing "${WINDOWS_PACKAGES[@]}"
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target zip -j "$(nproc)"
    if [ "$out" != "$PWD/build/windows" ]; then
        cp build/windows/"$WINDOWS_ZIP_NAME.zip" "$out/"
    fi
    echo "$out/$WINDOWS_ZIP_NAME.zip"
}
