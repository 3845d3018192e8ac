// The viewer installed where a Debian desktop looks, and its Debian package as
// scripts/package builds it with Debian's own tools, checked with those tools:
// lintian, reprotest and autopkgtest among them.
#include "debian_checks.h"
#include "icon_checks.h"
#include "installed_metadata.h"
#include "reprotest_checks.h"
#include "temp_dir.h"
#include "text_file.h"
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::CommandResult;
using testsupport::runCommand;

// The reverse-DNS id that names the desktop entry, the icons and the metainfo.
const std::string APP_ID = QUELVANE_APP_ID;
const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;
// Where the DebianPackageFixture.Build test has run scripts/package once for
// every test of this run that needs the package.
const fs::path PACKAGE_DIR = QUELVANE_PACKAGE_DIR;
// Two package builds and a Debian root take a minute or two; this is for a slow
// machine running the suite.
constexpr auto BUILD_TIMEOUT = std::chrono::minutes(12);

using testsupport::linesOf;
using testsupport::readFile;

// The last part of a long build log, for a failure message.
std::string tail(const std::string& text) {
    constexpr std::size_t KEEP = 6000;
    return text.size() <= KEEP ? text : "..." + text.substr(text.size() - KEEP);
}

// Runs a bash script with arguments $1...
CommandResult bash(const std::string& script, const std::vector<std::string>& args,
                   std::chrono::milliseconds timeout = 60s) {
    std::vector<std::string> argv{"bash", "-c", script, "bash"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, "", timeout);
}

// Width and height from a PNG file's header chunk.
std::pair<int, int> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto word = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG") << file;
    return {word(16), word(20)};
}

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

// The program, desktop entry, icons, AppStream metainfo and manual under usr/,
// each checked by the tool a desktop or software centre relies on.
void expectDesktopLayout(const fs::path& usr, const std::string& manualName) {
    const fs::path program = usr / "bin/quelvane";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);

    const fs::path entry = usr / "share/applications" / (APP_ID + ".desktop");
    ASSERT_TRUE(fs::is_regular_file(entry));
    const CommandResult valid = runCommand({"desktop-file-validate", entry}, "");
    EXPECT_EQ(valid.status.code, 0);
    EXPECT_EQ(valid.out + valid.err, "");

    // Every size a desktop asks for, from the panel's 16 px to a software centre's 256.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = usr / "share/icons/hicolor" / dir / "apps" / (APP_ID + ".png");
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size));
        SCOPED_TRACE(icon.string());
        e2e::expectShapeOnTransparency(e2e::readRgba(icon));
    }

    const fs::path metainfo = usr / "share/metainfo" / (APP_ID + ".metainfo.xml");
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    const CommandResult checked =
        runCommand({"appstreamcli", "validate", "--pedantic", "--no-net", metainfo}, "");
    EXPECT_EQ(checked.status.code, 0) << checked.out << checked.err;
    EXPECT_EQ(appstreamIssues(checked.out + checked.err), std::vector<std::string>{})
        << checked.out;
    // The whole tree: the metainfo's launchable and the desktop entry and icons it names.
    const CommandResult tree = runCommand(
        {"appstreamcli", "validate-tree", "--pedantic", "--no-net", usr.parent_path()}, "");
    EXPECT_EQ(tree.status.code, 0) << tree.out << tree.err;
    EXPECT_EQ(appstreamIssues(tree.out + tree.err), std::vector<std::string>{}) << tree.out;

    const fs::path manual = usr / "share/man/man1" / manualName;
    ASSERT_TRUE(fs::is_regular_file(manual));
    const CommandResult rendered =
        bash("zcat -f \"$1\" | groff -man -ww -Tutf8 -P-cbou", {manual.string()});
    EXPECT_EQ(rendered.status.code, 0);
    EXPECT_EQ(rendered.err, ""); // no warnings
    // Plain text, no overstriking: the section headings read as they are.
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "USAGE", "OPTIONS",
                                "EXIT STATUS", "ENVIRONMENT", "SEE ALSO"}) {
        EXPECT_NE(rendered.out.find(section), std::string::npos) << section;
    }

    // Valid, and true: what each of them says of the program.
    e2e::expectMetadataTellsTheTruth(usr, manual);
}

TEST(Install, PutsEveryFileWhereDebianLooks) {
    const testsupport::TempDir root("quelvane-install");
    const CommandResult install = runCommand({"env", "DESTDIR=" + root.path().string(), "cmake",
                                              "--install", QUELVANE_BUILD_DIR, "--prefix", "/usr"},
                                             "");
    ASSERT_EQ(install.status.code, 0) << install.err;
    // Uncompressed: debhelper compresses the manual in the package.
    expectDesktopLayout(root.path() / "usr", "quelvane.1");
}

// copySource SOURCE TARGET: the files a fresh clone of SOURCE has, copied to TARGET.
CommandResult copySource(const fs::path& from, const fs::path& to) {
    return bash("cd \"$1\" && source scripts/setup-common.sh && copy_source \"$2\"",
                {from.string(), to.string()});
}

struct Package {
    fs::path deb;
    fs::path dbgsym;
    fs::path dsc;     // the source package, naming its tarball by checksum
    fs::path changes; // the record of the build, naming all of them and the .buildinfo
};

std::string architecture() {
    const CommandResult arch = runCommand({"dpkg", "--print-architecture"}, "");
    return arch.out.substr(0, arch.out.find('\n'));
}

// What scripts/package leaves in its output folder, if it is all there.
std::optional<Package> packageIn(const fs::path& out) {
    const std::string arch = architecture();
    Package made{out / ("quelvane_1.0.0_" + arch + ".deb"),
                 out / ("quelvane-dbgsym_1.0.0_" + arch + ".deb"), out / "quelvane_1.0.0.dsc",
                 out / ("quelvane_1.0.0_" + arch + ".changes")};
    if (!fs::is_regular_file(made.deb) || !fs::is_regular_file(made.dbgsym) ||
        !fs::is_regular_file(made.dsc) || !fs::is_regular_file(made.changes)) {
        return std::nullopt;
    }
    return made;
}

// The package of the source as it is now, and its contents unpacked with dpkg-deb.
class DebianPackage : public testing::Test {
  protected:
    void SetUp() override {
        std::optional<Package> built = packageIn(PACKAGE_DIR);
        ASSERT_TRUE(built.has_value())
            << "no package in " << PACKAGE_DIR << ": the DebianPackageFixture.Build test makes it";
        package_ = *built;
        ASSERT_EQ(runCommand({"dpkg-deb", "-x", package_.deb, root()}, "").status.code, 0);
    }

    const Package& package() const { return package_; }
    fs::path root() const { return unpacked_.path() / "root"; }
    // For the tools' own temporary files, which lintian does not always remove.
    fs::path scratch() const {
        fs::create_directories(unpacked_.path() / "tmp");
        return unpacked_.path() / "tmp";
    }

  private:
    Package package_;
    testsupport::TempDir unpacked_{"quelvane-package"};
};

TEST_F(DebianPackage, LintianFindsNothingAtAll) {
    // Through the .changes: the source package, both binary packages and the .buildinfo.
    e2e::expectLintianFindsNothing(package().changes, scratch());
}

TEST_F(DebianPackage, ProgramIsHardenedAndItsSymbolsAreInTheDebugPackage) {
    e2e::expectHardenedWithSymbolsInDebugPackage(root() / "usr/bin/quelvane", package().dbgsym);
}

TEST_F(DebianPackage, PutsEveryFileWhereDebianLooks) {
    expectDesktopLayout(root() / "usr", "quelvane.1.gz");

    // Nothing more and nothing less, all root's.
    const std::set<std::string> expected{
        "./usr/bin/quelvane",
        "./usr/share/applications/" + APP_ID + ".desktop",
        "./usr/share/doc/quelvane/changelog.gz",
        "./usr/share/doc/quelvane/copyright",
        "./usr/share/icons/hicolor/128x128/apps/" + APP_ID + ".png",
        "./usr/share/icons/hicolor/16x16/apps/" + APP_ID + ".png",
        "./usr/share/icons/hicolor/256x256/apps/" + APP_ID + ".png",
        "./usr/share/icons/hicolor/32x32/apps/" + APP_ID + ".png",
        "./usr/share/icons/hicolor/48x48/apps/" + APP_ID + ".png",
        "./usr/share/icons/hicolor/64x64/apps/" + APP_ID + ".png",
        "./usr/share/man/man1/quelvane.1.gz",
        "./usr/share/metainfo/" + APP_ID + ".metainfo.xml",
    };
    const CommandResult listing = runCommand({"dpkg-deb", "-c", package().deb}, "");
    std::set<std::string> files;
    for (const std::string& line : linesOf(listing.out)) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, name;
        fields >> mode >> owner >> size >> date >> time >> name;
        EXPECT_EQ(owner, "root/root") << line;
        if (!mode.starts_with('d')) {
            files.insert(name);
        }
    }
    EXPECT_EQ(files, expected);

    // The control fields a user and apt see: debian/control's, for the package
    // or else for its source, at the version of the changelog's newest entry.
    const CommandResult fields = runCommand({"dpkg-deb", "-f", package().deb}, "");
    const std::vector<e2e::ControlParagraph> built = e2e::controlParagraphs(fields.out);
    ASSERT_EQ(built.size(), 1U) << fields.out;
    const std::vector<e2e::ControlParagraph> control =
        e2e::controlParagraphs(readFile(SOURCE_DIR / "debian/control"));
    ASSERT_EQ(control.size(), 2U);
    for (const char* field : {"Package", "Section", "Maintainer", "Homepage", "Description"}) {
        const std::string given =
            control[1].contains(field) ? control[1].at(field) : control[0].at(field);
        EXPECT_EQ(built[0].contains(field) ? built[0].at(field) : "", given) << field;
    }
    const CommandResult version = bash("dpkg-parsechangelog -l \"$1\" -S Version",
                                       {(SOURCE_DIR / "debian/changelog").string()});
    ASSERT_EQ(version.status.code, 0) << version.err;
    EXPECT_EQ(built[0].at("Version") + "\n", version.out);
    EXPECT_NE(built[0].at("Depends").find("libglut"), std::string::npos) << built[0].at("Depends");
}

TEST_F(DebianPackage, CopyrightAndChangelogMatchTheSource) {
    // The copyright file is debian/copyright, and grants the licence of LICENSE,
    // word for word.
    const std::string copyrightText = readFile(root() / "usr/share/doc/quelvane/copyright");
    EXPECT_EQ(copyrightText, readFile(SOURCE_DIR / "debian/copyright"));
    const std::vector<std::string> copyright = linesOf(copyrightText);
    ASSERT_FALSE(copyright.empty());
    EXPECT_EQ(copyright.front(),
              "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    auto line = std::find(copyright.begin(), copyright.end(), "License: Expat");
    ASSERT_NE(line, copyright.end());
    std::string granted;
    for (++line; line != copyright.end() && line->starts_with(' '); ++line) {
        granted += (*line == " ." ? "" : line->substr(1)) + "\n";
    }
    const std::string licence = readFile(SOURCE_DIR / "LICENSE");
    EXPECT_NE(licence.find("Copyright (c) 2026 The Quelvane authors\n"), std::string::npos);
    const std::size_t grant = licence.find("Permission is hereby granted");
    ASSERT_NE(grant, std::string::npos);
    EXPECT_EQ(granted, licence.substr(grant));

    // The changelog is debian/changelog, compressed as Debian keeps it.
    const CommandResult changelog =
        runCommand({"zcat", root() / "usr/share/doc/quelvane/changelog.gz"}, "");
    EXPECT_EQ(changelog.status.code, 0);
    // Its newest entry, the metainfo's release of this version on its date, is
    // checked with the rest of the metadata in expectDesktopLayout.
    EXPECT_EQ(changelog.out, readFile(SOURCE_DIR / "debian/changelog"));
}

TEST_F(DebianPackage, InstallsAndRunsFromItsContents) {
    e2e::Viewer viewer({(root() / "usr/bin/quelvane").string()});
    EXPECT_TRUE(viewer.running());
    viewer.quitWithEscape();
}

// reprotest builds a fresh copy of the source twice with scripts/package, the
// second time under every variation it can apply here (reprotest_checks.h),
// and compares the binary and source packages byte for byte. The copy has no
// .git, so scripts/package takes its plain-copy fallback.
TEST(Reprotest, EveryVariationThisMachineAllowsGivesTheSameBytes) {
    const testsupport::TempDir work("quelvane-reprotest");
    const fs::path source = work.path() / "source";
    const CommandResult copy = copySource(SOURCE_DIR, source);
    ASSERT_EQ(copy.status.code, 0) << copy.err;
    ASSERT_FALSE(fs::exists(source / ".git"));
    // Each of the four files compared, not an empty match.
    e2e::expectSameBytesUnderEveryVariation(
        {source,
         "bash scripts/package --output build/out",
         "build/out/*.deb build/out/*.dsc build/out/*.tar.xz",
         {"build/out/quelvane_1.0.0_" + architecture() + ".deb",
          "build/out/quelvane-dbgsym_1.0.0_" + architecture() + ".deb",
          "build/out/quelvane_1.0.0.dsc", "build/out/quelvane_1.0.0.tar.xz"},
         work.path() / "store",
         BUILD_TIMEOUT});
}

bool installedHere(const std::string& name) {
    const CommandResult status = runCommand({"dpkg-query", "-W", "-f=${Status}", name}, "");
    return status.status.code == 0 && status.out.find("ok installed") != std::string::npos;
}

// The package names of debian/tests/control's Depends, an entry's alternatives
// side by side; autopkgtest's own "@" entries left out.
std::vector<std::vector<std::string>> declaredTestDepends() {
    std::vector<std::string> fields; // each field whole, its continuation lines joined
    for (const std::string& line : linesOf(readFile(SOURCE_DIR / "debian/tests/control"))) {
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !fields.empty()) {
            fields.back() += line;
        } else if (!line.starts_with('#')) {
            fields.push_back(line);
        }
    }
    std::vector<std::vector<std::string>> depends;
    for (const std::string& field : fields) {
        if (!field.starts_with("Depends:")) {
            continue;
        }
        std::istringstream entries(field.substr(field.find(':') + 1));
        for (std::string entry; std::getline(entries, entry, ',');) {
            std::vector<std::string> alternatives;
            std::istringstream names(entry);
            for (std::string alternative; std::getline(names, alternative, '|');) {
                std::istringstream words(alternative);
                std::string name;
                words >> name; // before any "(>= version)" or "[architectures]"
                name = name.substr(0, name.find_first_of("(:["));
                if (!name.empty() && !name.starts_with('@')) {
                    alternatives.push_back(name);
                }
            }
            if (!alternatives.empty()) {
                depends.push_back(alternatives);
            }
        }
    }
    return depends;
}

std::string codenameIn(const std::string& osRelease) {
    static const std::regex CODENAME("(^|\n)VERSION_CODENAME=\"?([a-z]+)");
    std::smatch found;
    return std::regex_search(osRelease, found, CODENAME) ? found[2].str() : "";
}

// debian/tests, as Debian's CI would run them against the installed package:
// scripts/autopkgtest installs the package in a throw-away Debian root, of the
// release it is asked for, and runs the viewer there under xvfb-run. The root
// holds what autopkgtest itself needs, so autopkgtest installs every package the
// tests declare, as on Debian's CI: one that is in the root already would let a
// test that forgets to declare it pass. The machine never gets the package.
void expectViewerTestPassesInARoot(const std::vector<std::string>& releaseOptions,
                                   bool ofTheMachinesRelease) {
    ASSERT_TRUE(packageIn(PACKAGE_DIR).has_value())
        << "no package in " << PACKAGE_DIR << ": the DebianPackageFixture.Build test makes it";
    const bool installedBefore = installedHere("quelvane");
    std::vector<std::string> command{(SOURCE_DIR / "scripts/autopkgtest").string(),
                                     PACKAGE_DIR.string()};
    command.insert(command.end(), releaseOptions.begin(), releaseOptions.end());
    const CommandResult run = runCommand(command, "", BUILD_TIMEOUT);
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.status.code, 0) << tail(run.out) << "\n--- standard error ---\n" << tail(run.err);
    // autopkgtest's summary: one line a test.
    EXPECT_TRUE(std::regex_search(all, std::regex("\nviewer-window +PASS\n"))) << tail(all);
    EXPECT_EQ(installedHere("quelvane"), installedBefore);

    // The root's release, as its own os-release names it.
    std::smatch root;
    ASSERT_TRUE(
        std::regex_search(all, root, std::regex("autopkgtest in a root of .*\\(([a-z]+)\\)\n")))
        << tail(all);
    const std::string machine = codenameIn(readFile("/etc/os-release"));
    EXPECT_EQ(root[1].str() == machine, ofTheMachinesRelease) << root[0] << " on " << machine;

    // Each declared package set up in the testbed by this run (dpkg names one of
    // several architectures NAME:ARCH), so none was in the root before.
    for (const std::vector<std::string>& alternatives : declaredTestDepends()) {
        const bool setUp =
            std::any_of(alternatives.begin(), alternatives.end(), [&](const std::string& name) {
                return all.find("\nSetting up " + name + " (") != std::string::npos ||
                       all.find("\nSetting up " + name + ":") != std::string::npos;
            });
        EXPECT_TRUE(setUp) << alternatives.front() << " was not installed in the testbed";
    }
}

TEST(Autopkgtest, ViewerTestPassesInAThrowAwayRoot) {
    expectViewerTestPassesInARoot({}, true);
}

// Users who upgrade to the next release keep a working viewer: the package built
// here passes debian/tests in a root of the newer release too. Registered only
// where the archive has a release newer than the machine's.
class AutopkgtestOnTheNewerRelease : public testing::Test {
  public:
    explicit AutopkgtestOnTheNewerRelease(CommandResult newerSuite)
        : newerSuite_(std::move(newerSuite)) {}
    void TestBody() override {
        ASSERT_EQ(newerSuite_.status.code, 0)
            << "scripts/autopkgtest --newer-suite: " << newerSuite_.err;
        const std::string suite = newerSuite_.out.substr(0, newerSuite_.out.find('\n'));
        expectViewerTestPassesInARoot({"--release", suite}, false);
    }

  private:
    CommandResult newerSuite_;
};

// A failed question to apt registers the test too, to fail with what went wrong.
const bool NEWER_RELEASE_TEST_REGISTERED = [] {
    const CommandResult newer =
        runCommand({(SOURCE_DIR / "scripts/autopkgtest").string(), "--newer-suite"}, "");
    if (newer.status.code == 0 && newer.out.empty()) {
        return false;
    }
    testing::RegisterTest(
        "Autopkgtest", "ViewerTestPassesInARootOfTheNewerRelease", nullptr, nullptr, __FILE__,
        __LINE__, [newer]() -> testing::Test* { return new AutopkgtestOnTheNewerRelease(newer); });
    return true;
}();

} // namespace
