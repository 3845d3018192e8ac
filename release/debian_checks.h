// What Debian's tools must say of a built package, whatever its architecture:
// lintian finds nothing, the program is hardened and stripped, its symbols in
// the debug-symbol package, and the build's .changes records what it made.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace release {

// What a package build left in its folder, as its .changes names it: the
// binary packages by their own Package field, and the source package if any.
struct PackageBuild {
    std::filesystem::path changes;
    std::set<std::string> files; // every file it names, by its name in the folder
    std::map<std::string, std::filesystem::path> debs;
    std::filesystem::path dsc; // empty for a build of binary packages alone
};

// The build in that folder, by its one .changes; nothing where there is none.
std::optional<PackageBuild> packageBuildIn(const std::filesystem::path& dir);

// The .changes records the build as it lies in its folder: the architectures
// given and no other, this source at the changelog's version, the binary
// packages that are there, and every file beside it, each with its size and
// SHA-256, and nothing more.
void expectChangesRecordTheBuild(const std::filesystem::path& dir,
                                 const std::set<std::string>& architectures,
                                 const std::filesystem::path& changelog);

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

} // namespace release
