// What Debian's tools must say of a built package, whatever its architecture:
// lintian finds nothing, and the program is hardened and stripped, its symbols
// in the debug-symbol package.
#pragma once

#include <filesystem>

namespace e2e {

// lintian --pedantic with every kind of tag shown, through the build's .changes:
// no tag at all. Its temporary files go to scratch.
void expectLintianFindsNothing(const std::filesystem::path& changes,
                               const std::filesystem::path& scratch);

// hardening-check's yes to every feature the machine's release turns on for the
// program's architecture (dpkg-buildflags with hardening=+all), no symbol table
// or debug information in the program, and its debug file, named by its build
// id, in the debug-symbol package.
void expectHardenedWithSymbolsInDebugPackage(const std::filesystem::path& program,
                                             const std::filesystem::path& dbgsym);

} // namespace e2e
