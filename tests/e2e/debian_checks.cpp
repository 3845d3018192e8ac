// Runs lintian, hardening-check, readelf and dpkg-deb on a package and its program,
// for the host's package and the cross-built one alike.
#include "debian_checks.h"

#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace e2e {

namespace {

using testsupport::CommandResult;
using testsupport::runCommand;

bool hasLineStartingWith(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(start)) {
            return true;
        }
    }
    return false;
}

} // namespace

void expectLintianFindsNothing(const std::filesystem::path& changes,
                               const std::filesystem::path& scratch) {
    // Tags go to standard output; as root lintian also warns on standard error
    // that it would rather not run as root, which says nothing of the package.
    const CommandResult lintian =
        runCommand({"env", "TMPDIR=" + scratch.string(), "lintian", "--pedantic", "--display-info",
                    "--display-experimental", "--fail-on",
                    "error,warning,info,pedantic,experimental", changes.string()},
                   "", std::chrono::minutes(5));
    EXPECT_EQ(lintian.status.code, 0) << lintian.err;
    EXPECT_EQ(lintian.out, "");
}

void expectHardenedWithSymbolsInDebugPackage(const std::filesystem::path& program,
                                             const std::filesystem::path& dbgsym) {
    // Control-flow protection is not among Debian 12's build flags: its C start-up
    // files carry no property note for it (x86's IBT and shadow stack, or arm64's
    // branch protection, which hardening-check does not know), so no program of
    // it passes that check.
    const CommandResult check =
        runCommand({"hardening-check", "--nocfprotection", program.string()}, "");
    EXPECT_EQ(check.status.code, 0) << check.out << check.err;
    for (const char* feature : {" Position Independent Executable: yes", " Stack protected: yes",
                                " Fortify Source functions: yes", " Read-only relocations: yes",
                                " Immediate binding: yes"}) {
        EXPECT_TRUE(hasLineStartingWith(check.out, feature)) << feature << "\n" << check.out;
    }

    // Stripped, and the symbols in the debug package under the program's build id.
    const CommandResult sections = runCommand({"readelf", "-S", "-n", program.string()}, "");
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << "not stripped";
    EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos) << "not stripped";
    const std::size_t at = sections.out.find("Build ID: ");
    ASSERT_NE(at, std::string::npos) << sections.out;
    const std::string id = sections.out.substr(at + 10, sections.out.find('\n', at) - at - 10);
    ASSERT_GT(id.size(), 2U);
    const CommandResult listing = runCommand({"dpkg-deb", "-c", dbgsym.string()}, "");
    const std::string debugFile =
        "./usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
    EXPECT_NE(listing.out.find(debugFile), std::string::npos) << debugFile << "\n" << listing.out;
}

} // namespace e2e
