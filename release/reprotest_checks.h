// reprotest as the Debian package's and the Windows zip's checks run it: two
// builds of a copy of the source, the second under every variation that the
// place it runs in can apply, compared byte for byte.
#pragma once

#include "process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace release {

struct ReprotestBuild {
    std::filesystem::path source;       // the tree reprotest copies for each build
    std::string command;                // the build, a shell command run in the copy
    std::string pattern;                // what it compares, shell patterns in the tree
    std::vector<std::string> artefacts; // the files the patterns must have matched
    std::filesystem::path store;        // where reprotest keeps the first build's artefacts
};

// The command line that runs reprotest on the build where it stands, with every
// variation this machine allows; it prints "left out: VARIATION: why" for each
// it cannot apply. The first build's artefacts then lie under
// build.store / "control" / "source-root".
std::vector<std::string> reprotestCommand(const ReprotestBuild& build);

// What reprotest's log must show: the builds gave the same bytes, each artefact
// named was compared, and each variation was applied to the second build or
// left out for a reason said.
void expectSameBytesUnderEveryVariation(const testsupport::CommandResult& run,
                                        const ReprotestBuild& build);

} // namespace release
