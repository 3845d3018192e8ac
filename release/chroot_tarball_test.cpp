// The build roots that sbuild, autopkgtest and piuparts unpack (chroot-tarball):
// each comes from the archives this machine's apt uses, its release's suites
// and their updates alike, so that what is built and tested has the fixes the
// machine has.
#include "control_file.h"
#include "process.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using testsupport::CommandResult;
using testsupport::runCommand;

const fs::path RELEASE_TOOLS = fs::path(QUELVANE_SOURCE_DIR) / "release";

// An archive's suite and component at an address: a line of apt's sources,
// one component of it.
using Entry = std::tuple<std::string, std::string, std::string>;

std::string withSlash(std::string uri) {
    return uri.ends_with('/') ? uri : uri + "/";
}

// What this machine's apt fetches its binary packages from, in the suites of its
// own release (its own, -updates, -security), renamed to those of RELEASE.
std::set<Entry> machineEntriesFor(const std::string& release) {
    const CommandResult listed = runCommand(
        {"apt-get", "indextargets", "--format", "$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)"},
        "");
    EXPECT_EQ(listed.status, testsupport::SUCCEEDED) << listed.err;
    std::set<Entry> entries;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string type, uri, suite, component;
        fields >> type >> uri >> suite >> component;
        if (type == "deb" && (suite == MACHINE_RELEASE || suite.starts_with(MACHINE_RELEASE "-"))) {
            entries.emplace(withSlash(uri),
                            release + suite.substr(std::string(MACHINE_RELEASE).size()), component);
        }
    }
    return entries;
}

// The entries of the sources files a tarball's root holds, in either form.
std::set<Entry> tarballEntries(const fs::path& tarball) {
    const CommandResult files = runCommand(
        {"sh", "-c", "tar -xzOf \"$1\" --wildcards './etc/apt/sources.list*' 2>/dev/null", "sh",
         tarball.string()},
        "", std::chrono::minutes(2));
    std::set<Entry> entries;
    for (const release::ControlParagraph& stanza : release::controlParagraphs(files.out)) {
        std::istringstream types(stanza.field("Types").value_or("")); // one-line entries: below
        bool binaries = false;
        for (std::string type; types >> type;) {
            binaries = binaries || type == "deb";
        }
        if (!binaries) {
            continue;
        }
        std::istringstream uris(stanza.field("URIs").value_or(""));
        for (std::string uri; uris >> uri;) {
            std::istringstream suites(stanza.field("Suites").value_or(""));
            for (std::string suite; suites >> suite;) {
                std::istringstream components(stanza.field("Components").value_or(""));
                for (std::string component; components >> component;) {
                    entries.emplace(withSlash(uri), suite, component);
                }
            }
        }
    }
    for (const std::string& line : testsupport::linesOf(files.out)) {
        std::istringstream words(line);
        std::string type, uri, suite, component;
        words >> type;
        if (type != "deb") {
            continue;
        }
        words >> uri;
        if (uri.starts_with('[')) { // options come before the address
            while (!uri.ends_with(']') && words >> uri) {
            }
            words >> uri;
        }
        words >> suite;
        while (words >> component) {
            entries.emplace(withSlash(uri), suite, component);
        }
    }
    return entries;
}

TEST(ChrootTarballs, ComeFromTheMachinesArchivesAndTheirUpdates) {
    for (const std::string& release : {std::string(MACHINE_RELEASE), std::string(NEWER_RELEASE)}) {
        if (release.empty()) {
            continue; // no newer release
        }
        SCOPED_TRACE(release);
        const CommandResult tarball =
            runCommand({(RELEASE_TOOLS / "chroot-tarball").string(), release}, "");
        ASSERT_EQ(tarball.status, testsupport::SUCCEEDED) << tarball.err;
        const std::set<Entry> expected = machineEntriesFor(release);
        ASSERT_FALSE(expected.empty()) << "apt lists no archive of this machine's release";
        EXPECT_EQ(tarballEntries(testsupport::firstLine(tarball.out)), expected);
    }
}

} // namespace
