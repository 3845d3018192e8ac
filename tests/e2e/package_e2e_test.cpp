// The viewer installed where a Debian desktop looks, and its Debian package as
// scripts/package builds it with Debian's own tools, checked with those tools:
// lintian, reprotest and autopkgtest among them.
#include "debian_checks.h"
#include "temp_dir.h"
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
const std::string APP_ID = "org.example.ondrel_brastel.quelvane";
const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;
// Where the DebianPackageFixture.Build test has run scripts/package once for
// every test of this run that needs the package.
const fs::path PACKAGE_DIR = QUELVANE_PACKAGE_DIR;
// Two package builds and a Debian root take a minute or two; this is for a slow
// machine running the suite.
constexpr auto BUILD_TIMEOUT = std::chrono::minutes(12);

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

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
    const std::vector<std::string> entryLines = linesOf(readFile(entry));
    for (const std::string& line : {std::string("Exec=quelvane"), "Icon=" + APP_ID}) {
        EXPECT_NE(std::find(entryLines.begin(), entryLines.end(), line), entryLines.end()) << line;
    }

    for (int size : {48, 64, 128}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = usr / "share/icons/hicolor" / dir / "apps" / (APP_ID + ".png");
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size));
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

    // The control fields a user and apt see.
    const CommandResult fields = runCommand({"dpkg-deb", "-f", package().deb}, "");
    const std::vector<std::string> lines = linesOf(fields.out);
    for (const char* field : {"Package: quelvane", "Version: 1.0.0", "Section: graphics",
                              "Maintainer: Ondrel Brastel <ondrel@ondrel-brastel.example.org>",
                              "Homepage: https://ondrel-brastel.example.org/",
                              "Description: OpenGL viewer of the nine GLUT shapes"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), field), lines.end()) << field;
    }
    const auto depends = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Depends: ");
    });
    ASSERT_NE(depends, lines.end());
    EXPECT_NE(depends->find("libglut"), std::string::npos) << *depends;
}

TEST_F(DebianPackage, CopyrightAndChangelogMatchTheSource) {
    // The copyright file grants the licence of LICENSE, word for word.
    const std::vector<std::string> copyright =
        linesOf(readFile(root() / "usr/share/doc/quelvane/copyright"));
    ASSERT_FALSE(copyright.empty());
    EXPECT_EQ(copyright.front(),
              "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_NE(std::find(copyright.begin(), copyright.end(), "Copyright: 2026 The Quelvane authors"),
              copyright.end());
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
    EXPECT_EQ(changelog.out, readFile(SOURCE_DIR / "debian/changelog"));
    EXPECT_TRUE(changelog.out.starts_with("quelvane (1.0.0) unstable;")) << changelog.out;

    // The metainfo's release is that entry, on its date.
    const CommandResult date = bash("date -u -d \"$(dpkg-parsechangelog -l \"$1\" -S Date)\" +%F",
                                    {(SOURCE_DIR / "debian/changelog").string()});
    ASSERT_EQ(date.status.code, 0) << date.err;
    const std::string metainfo =
        readFile(root() / "usr/share/metainfo" / (APP_ID + ".metainfo.xml"));
    const std::string release =
        "<release version=\"1.0.0\" date=\"" + date.out.substr(0, date.out.find('\n')) + "\"";
    EXPECT_NE(metainfo.find(release), std::string::npos) << release;
}

TEST_F(DebianPackage, InstallsAndRunsFromItsContents) {
    e2e::Viewer viewer({(root() / "usr/bin/quelvane").string()});
    EXPECT_TRUE(viewer.running());
    viewer.quitWithEscape();
}

// reprotest builds a fresh copy of the source twice with scripts/package, the
// second time under every variation it can apply here, and compares the binary
// and source packages byte for byte: another build path (a longer one), time
// (faketime), time zone, locale, umask, environment, PATH, HOME, kernel name and
// personality, ASLR, number of CPUs, host and domain name (in a namespace of
// its own), and the order in which directories list their files (disorderfs,
// through FUSE). Left out: user_group, which needs sudo and a second user: Debian
// 12's sudo refuses the `sudo -h localhost` reprotest calls it with, and adding
// a user would change the machine; and host and domain name where the machine
// lets no process make a namespace of its own (inside a chroot, say). The copy
// has no .git, so scripts/package takes its plain-copy fallback.
TEST(Reprotest, EveryVariationThisMachineAllowsGivesTheSameBytes) {
    std::string variations = "+all,-user_group";
    std::vector<std::string> varied{"BUILD_PATH", "FAKETIME",    "TIMEZONE",  "LOCALE",
                                    "UMASK",      "ENVIRONMENT", "EXEC_PATH", "HOME",
                                    "KERNEL",     "ASLR",        "NUM_CPUS",  "DISORDERFS"};
    if (runCommand({"unshare", "-r", "--uts", "true"}, "").status.code == 0) {
        varied.emplace_back("DOMAIN_HOST");
    } else {
        variations += ",-domain_host";
        std::cout << "domain_host left out: no user namespace can be made here\n";
    }
    const testsupport::TempDir work("quelvane-reprotest");
    const fs::path source = work.path() / "source";
    const CommandResult copy = copySource(SOURCE_DIR, source);
    ASSERT_EQ(copy.status.code, 0) << copy.err;
    ASSERT_FALSE(fs::exists(source / ".git"));
    const CommandResult check =
        bash("cd \"$1\" && exec reprotest --verbosity 1 --min-cpus 2 --store-dir \"$2\" "
             "--variations \"$3\" -c 'bash scripts/package --output build/out' . "
             "'build/out/*.deb build/out/*.dsc build/out/*.tar.xz' -- null",
             {source.string(), (work.path() / "store").string(), variations}, BUILD_TIMEOUT);
    EXPECT_EQ(check.status.code, 0) << tail(check.out) << "\n--- standard error ---\n"
                                    << tail(check.err);
    // Each of the four files compared, not an empty match.
    const std::string all = check.out + check.err;
    for (const std::string& file :
         {"quelvane_1.0.0_" + architecture() + ".deb",
          "quelvane-dbgsym_1.0.0_" + architecture() + ".deb", std::string("quelvane_1.0.0.dsc"),
          std::string("quelvane_1.0.0.tar.xz")}) {
        EXPECT_NE(all.find("  ./build/out/" + file + "\n"), std::string::npos) << file;
    }
    // Every variation asked for applied to the second build.
    for (const std::string& variation : varied) {
        EXPECT_NE(all.find("INFO:reprotest.build:" + variation + " variation"), std::string::npos)
            << variation << " not varied";
    }
}

bool installedHere(const std::string& name) {
    const CommandResult status = runCommand({"dpkg-query", "-W", "-f=${Status}", name}, "");
    return status.status.code == 0 && status.out.find("ok installed") != std::string::npos;
}

// debian/tests, as Debian's CI would run them against the installed package:
// scripts/autopkgtest installs the package in a throw-away Debian root and runs
// the viewer there under xvfb-run. The machine itself never gets the package.
TEST(Autopkgtest, ViewerTestPassesInAThrowAwayRoot) {
    ASSERT_TRUE(packageIn(PACKAGE_DIR).has_value())
        << "no package in " << PACKAGE_DIR << ": the DebianPackageFixture.Build test makes it";
    const bool installedBefore = installedHere("quelvane");
    const CommandResult run = runCommand(
        {(SOURCE_DIR / "scripts/autopkgtest").string(), PACKAGE_DIR.string()}, "", BUILD_TIMEOUT);
    EXPECT_EQ(run.status.code, 0) << tail(run.out) << "\n--- standard error ---\n" << tail(run.err);
    // autopkgtest's summary: one line a test.
    EXPECT_TRUE(std::regex_search(run.out + run.err, std::regex("\nviewer-window +PASS\n")))
        << tail(run.out + run.err);
    EXPECT_EQ(installedHere("quelvane"), installedBefore);
}

} // namespace
