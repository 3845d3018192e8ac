// reprotest as the Debian package's and the Windows zip's checks run it: two
// builds of a copy of the source, the second under every variation this
// machine can apply, compared byte for byte.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct ReprotestBuild {
    std::filesystem::path source;       // the tree reprotest copies for each build
    std::string command;                // the build, a shell command run in the copy
    std::string pattern;                // what it compares, shell patterns in the tree
    std::vector<std::string> artefacts; // the files the patterns must have matched
    std::filesystem::path store;        // where reprotest keeps the first build's artefacts
    std::chrono::milliseconds timeout;
};

// Runs reprotest on the build, with every variation this machine allows
// (printing why it leaves any out), and checks what its log shows: the builds
// gave the same bytes, each artefact named was compared, and each variation
// asked for was applied to the second build. The first build's artefacts are
// then under build.store / "control" / "source-root".
void expectSameBytesUnderEveryVariation(const ReprotestBuild& build);

} // namespace e2e
