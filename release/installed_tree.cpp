// What an installed tree holds where a Debian desktop looks, checked with the
// tools a desktop and a software centre rely on, and held to its sources.
#include "installed_tree.h"

#include "app/project_facts.h"
#include "icon_checks.h"
#include "installed_metadata.h"
#include "process.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace release {

namespace {

namespace fs = std::filesystem;
using testsupport::CommandResult;
using testsupport::linesOf;
using testsupport::runCommand;

const std::string APP_ID = QUELVANE_APP_ID;
const std::string PROGRAM = std::string(QUELVANE_BINDIR) + "/" + QUELVANE_COMMAND;
const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;

// The metainfo names its developer with the <developer> element that AppStream
// 1.0 brought in for the older <developer_name>, which 1.0 reports as deprecated.
// A validator older than 1.0 does not know the element and says so in one info
// line: that one line alone is no issue there.
bool isOlderValidatorsUnknownDeveloper(const std::string& line) {
    static const bool olderValidator = [] {
        const CommandResult version = runCommand({"appstreamcli", "--version"}, "");
        const std::size_t at = version.out.find("AppStream version: ");
        return at != std::string::npos && version.out.compare(at + 19, 2, "0.") == 0;
    }();
    return olderValidator && line.starts_with("I: ") && line.ends_with(": unknown-tag developer");
}

// appstreamcli prints one line per issue, "E: ", "W: ", "I: " or "P: " first.
std::vector<std::string> appstreamIssues(const std::string& report) {
    std::vector<std::string> issues;
    for (const std::string& line : linesOf(report)) {
        if (line.size() > 2 && line[1] == ':' &&
            std::string("EWIP").find(line[0]) != std::string::npos &&
            !isOlderValidatorsUnknownDeveloper(line)) {
            issues.push_back(line);
        }
    }
    return issues;
}

} // namespace

std::set<int> sourceIconSizes() {
    return iconSizes(SOURCE_DIR / "data/icons");
}

void expectDesktopLayout(const fs::path& usr, const std::string& manualName) {
    const fs::path program = usr / PROGRAM;
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);

    const fs::path entry = usr / "share/applications" / (APP_ID + ".desktop");
    ASSERT_TRUE(fs::is_regular_file(entry));
    const CommandResult valid = runCommand({"desktop-file-validate", entry}, "");
    EXPECT_EQ(valid.status, testsupport::SUCCEEDED);
    EXPECT_EQ(valid.out + valid.err, "");

    // Every size the source has an icon of, from the panel's 16 px to a software
    // centre's 256, and no other.
    std::set<int> installed;
    for (const fs::directory_entry& dir : fs::directory_iterator(usr / "share/icons/hicolor")) {
        installed.insert(std::atoi(dir.path().filename().c_str()));
    }
    EXPECT_EQ(installed, sourceIconSizes());
    for (int size : sourceIconSizes()) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = usr / "share/icons/hicolor" / dir / "apps" / (APP_ID + ".png");
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size));
        SCOPED_TRACE(icon.string());
        expectShapeOnTransparency(testsupport::readRgba(icon));
    }

    const fs::path metainfo = usr / "share/metainfo" / (APP_ID + ".metainfo.xml");
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    const CommandResult checked =
        runCommand({"appstreamcli", "validate", "--pedantic", "--no-net", metainfo}, "");
    EXPECT_EQ(checked.status, testsupport::SUCCEEDED) << checked.out << checked.err;
    EXPECT_EQ(appstreamIssues(checked.out + checked.err), std::vector<std::string>{})
        << checked.out;
    // The whole tree: the metainfo's launchable and the desktop entry and icons it names.
    const CommandResult tree = runCommand(
        {"appstreamcli", "validate-tree", "--pedantic", "--no-net", usr.parent_path()}, "");
    EXPECT_EQ(tree.status, testsupport::SUCCEEDED) << tree.out << tree.err;
    EXPECT_EQ(appstreamIssues(tree.out + tree.err), std::vector<std::string>{}) << tree.out;

    const fs::path manual = usr / "share/man/man1" / manualName;
    ASSERT_TRUE(fs::is_regular_file(manual));
    const CommandResult rendered =
        testsupport::runScript("zcat -f \"$1\" | groff -man -ww -Tutf8 -P-cbou", {manual.string()});
    EXPECT_EQ(rendered.status, testsupport::SUCCEEDED);
    EXPECT_EQ(rendered.err, ""); // no warnings
    // Plain text, no overstriking: the section headings read as they are.
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "USAGE", "OPTIONS",
                                "EXIT STATUS", "ENVIRONMENT", "SEE ALSO"}) {
        EXPECT_NE(rendered.out.find(section), std::string::npos) << section;
    }

    // Valid, and true: what each of them says of the program.
    expectMetadataTellsTheTruth(usr, manual);
}

} // namespace release
