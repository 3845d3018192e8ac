// The viewer installed where a Debian desktop looks, and its Debian package as
// the deb target builds it with Debian's own tools, checked with those tools:
// lintian, reprotest, autopkgtest and piuparts among them.
#include "control_file.h"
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
// The Debian package's name, the project's; its version, the project's too.
const std::string PACKAGE = QUELVANE_PROJECT_NAME;
const std::string VERSION = QUELVANE_VERSION;
// The installed program, and the manual named after it.
const std::string PROGRAM = std::string(QUELVANE_BINDIR) + "/" + QUELVANE_COMMAND;
const std::string MANUAL = std::string(QUELVANE_COMMAND) + ".1";
// The sizes of the icons that data/icons/ holds.
constexpr int ICON_SIZES[] = {QUELVANE_ICON_SIZES};
const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;
// Throw-away roots of a Debian release.
const fs::path DEBIAN_ROOT = SOURCE_DIR / "cmake/debian-root";
// Where the DebianPackageFixture.Build test has built the package once (the deb
// target) for every test of this run that needs it.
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
    const fs::path program = usr / PROGRAM;
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);

    const fs::path entry = usr / "share/applications" / (APP_ID + ".desktop");
    ASSERT_TRUE(fs::is_regular_file(entry));
    const CommandResult valid = runCommand({"desktop-file-validate", entry}, "");
    EXPECT_EQ(valid.status.code, 0);
    EXPECT_EQ(valid.out + valid.err, "");

    // Every size there is an icon of, from the panel's 16 px to a software centre's 256.
    for (int size : ICON_SIZES) {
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
    expectDesktopLayout(root.path() / "usr", MANUAL);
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

// What the deb target leaves in its output folder, if it is all there.
std::optional<Package> packageIn(const fs::path& out) {
    const std::string arch = architecture();
    const std::string version = "_" + VERSION;
    Package made{out / (PACKAGE + version + "_" + arch + ".deb"),
                 out / (PACKAGE + "-dbgsym" + version + "_" + arch + ".deb"),
                 out / (PACKAGE + version + ".dsc"),
                 out / (PACKAGE + version + "_" + arch + ".changes")};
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
    e2e::expectHardenedWithSymbolsInDebugPackage(root() / "usr" / PROGRAM, package().dbgsym);
}

TEST_F(DebianPackage, PutsEveryFileWhereDebianLooks) {
    expectDesktopLayout(root() / "usr", MANUAL + ".gz");

    // Nothing more and nothing less, all root's.
    std::set<std::string> expected{
        "./usr/" + PROGRAM,
        "./usr/share/applications/" + APP_ID + ".desktop",
        "./usr/share/doc/" + PACKAGE + "/changelog.gz",
        "./usr/share/doc/" + PACKAGE + "/copyright",
        "./usr/share/man/man1/" + MANUAL + ".gz",
        "./usr/share/metainfo/" + APP_ID + ".metainfo.xml",
    };
    for (int size : ICON_SIZES) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        expected.insert("./usr/share/icons/hicolor/" + dir + "/apps/" + APP_ID + ".png");
    }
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
    const std::vector<testsupport::ControlParagraph> built =
        testsupport::controlParagraphs(fields.out);
    ASSERT_EQ(built.size(), 1U) << fields.out;
    const std::vector<testsupport::ControlParagraph> control =
        testsupport::controlParagraphs(readFile(SOURCE_DIR / "debian/control"));
    ASSERT_EQ(control.size(), 2U);
    for (const char* field : {"Package", "Section", "Maintainer", "Homepage", "Description"}) {
        const std::optional<std::string> given =
            control[1].field(field) ? control[1].field(field) : control[0].field(field);
        ASSERT_TRUE(given) << "debian/control gives no " << field;
        EXPECT_EQ(built[0].field(field), given) << field;
    }
    const CommandResult version = bash("dpkg-parsechangelog -l \"$1\" -S Version",
                                       {(SOURCE_DIR / "debian/changelog").string()});
    ASSERT_EQ(version.status.code, 0) << version.err;
    EXPECT_EQ(built[0].field("Version").value_or("") + "\n", version.out);
    const std::string depends = built[0].field("Depends").value_or("");
    EXPECT_NE(depends.find("libglut"), std::string::npos) << depends;
}

TEST_F(DebianPackage, CopyrightAndChangelogMatchTheSource) {
    // The copyright file is debian/copyright, and grants the licence of LICENSE,
    // word for word.
    const std::string copyrightText = readFile(root() / "usr/share/doc" / PACKAGE / "copyright");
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
        runCommand({"zcat", root() / "usr/share/doc" / PACKAGE / "changelog.gz"}, "");
    EXPECT_EQ(changelog.status.code, 0);
    // Its newest entry, the metainfo's release of this version on its date, is
    // checked with the rest of the metadata in expectDesktopLayout.
    EXPECT_EQ(changelog.out, readFile(SOURCE_DIR / "debian/changelog"));
}

TEST_F(DebianPackage, InstallsAndRunsFromItsContents) {
    e2e::Viewer viewer({(root() / "usr" / PROGRAM).string()});
    EXPECT_TRUE(viewer.running());
    viewer.quitWithEscape();
}

// Runs a command with a fresh copy of a throw-away root of a Debian release
// (cmake/debian-root), RELEASE a name it knows (machine, newer, a codename), a
// root of KIND; each argument @ROOT@ is the copy's path.
CommandResult inRoot(const std::string& release, const std::string& kind,
                     const std::vector<std::string>& command) {
    std::vector<std::string> argv{DEBIAN_ROOT.string(), "run", release, kind};
    argv.insert(argv.end(), command.begin(), command.end());
    return runCommand(argv, "", BUILD_TIMEOUT);
}

// The release that debian-root names so, as a codename; empty where there is none.
std::string codename(const std::string& name) {
    const CommandResult asked = runCommand({DEBIAN_ROOT.string(), "codename", name}, "");
    EXPECT_EQ(asked.status.code, 0) << asked.err;
    return asked.out.substr(0, asked.out.find('\n'));
}

// reprotest, in a build root of the machine's release holding the Build-Depends
// and reprotest with what its variations use, builds a fresh copy of the source
// twice, the second time under every variation it can apply there
// (reprotest_checks.h), and compares the binary and source packages byte for
// byte. Each build makes them as the deb target does (BUILD_BOTH).
const char* const IN_A_BUILD_ROOT = R"sh(
set -eu
root=$1 tools=$2 source=$3
shift 3
"$tools/copy-source" "$source" "$root/build/quelvane"
"$tools/debian-root" enter "$root" /bin/bash -ec '
    export DEBIAN_FRONTEND=noninteractive
    apt=(apt-get -q -y -o APT::Install-Recommends=false)
    "${apt[@]}" update >/dev/null
    "${apt[@]}" install reprotest faketime disorderfs fuse3 locales-all diffoscope-minimal git \
        >/dev/null
    "${apt[@]}" build-dep /build/quelvane >/dev/null'
exec "$tools/debian-root" enter "$root" "$@"
)sh";

// How the deb target makes the packages, each build of reprotest's once: the
// binary packages built where reprotest put the source, and the source package
// from the files git does not ignore there, copied into a folder named as the
// package (its tarball's top folder), whatever the build path's name.
const char* const BUILD_BOTH = R"sh(
dpkg-buildpackage --build=binary --no-sign -Jauto
work=$(mktemp -d)
cmake/copy-source . "$work/quelvane"
(cd "$work" && dpkg-source --build quelvane >/dev/null)
mkdir -p build/out
mv ../*.deb "$work"/*.dsc "$work"/*.tar.* build/out/
rm -rf "$work"
)sh";

TEST(Reprotest, EveryVariationThisMachineAllowsGivesTheSameBytes) {
    const std::string version = "_" + VERSION;
    const e2e::ReprotestBuild build{
        "/build/quelvane",
        BUILD_BOTH,
        "build/out/*.deb build/out/*.dsc build/out/*.tar.xz",
        {"build/out/" + PACKAGE + version + "_" + architecture() + ".deb",
         "build/out/" + PACKAGE + "-dbgsym" + version + "_" + architecture() + ".deb",
         "build/out/" + PACKAGE + version + ".dsc", "build/out/" + PACKAGE + version + ".tar.xz"},
        "/build/store"};
    std::vector<std::string> command{"/bin/bash",
                                     "-c",
                                     IN_A_BUILD_ROOT,
                                     "bash",
                                     "@ROOT@",
                                     (SOURCE_DIR / "cmake").string(),
                                     SOURCE_DIR.string()};
    const std::vector<std::string> reprotest = e2e::reprotestCommand(build);
    command.insert(command.end(), reprotest.begin(), reprotest.end());
    e2e::expectSameBytesUnderEveryVariation(inRoot("machine", "build", command), build);
}

// The source package is made from the same files whichever tree it is made
// from: a clone of the checkout (a repository of its own with the checkout's
// files where the checkout is no clone, as in a root of another release), an
// unpacked tarball of that clone, the unpacked source package itself, and each
// of them holding what builds leave behind: a preset's build, the files a
// refused build in the source folder leaves, and dpkg-buildpackage's in the tree.
const char* const SOURCE_TREES = R"sh(
set -eu
source=$1 work=$2 tools=$3
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
    git clone -q "$source" "$work/clone"
else
    "$tools/copy-source" "$source" "$work/clone"
    git -C "$work/clone" init -q
    git -C "$work/clone" add -A
    git -C "$work/clone" -c user.name=test -c user.email=test@example.org commit -q -m tree
fi
"$tools/debian-package" --source-only "$work/clone" "$work/made/clone" >/dev/null
mkdir "$work/archive"
git -C "$work/clone" archive HEAD | tar -x -C "$work/archive"
dpkg-source --extract "$work"/made/clone/*.dsc "$work/unpacked" >/dev/null
for tree in clone archive unpacked; do
    cp -a "$work/$tree" "$work/$tree-built"
    built=$work/$tree-built
    cmake -S "$built" -B "$built/build/default" -DQUELVANE_BUILD_TESTS=OFF >/dev/null
    ! cmake -S "$built" -B "$built" >/dev/null 2>&1
    mkdir -p "$built/obj-x86_64-linux-gnu" "$built/debian/.debhelper/generated" \
        "$built/debian/quelvane/usr/bin" "$built/debian/quelvane-dbgsym" "$built/debian/tmp"
    touch "$built/obj-x86_64-linux-gnu/CMakeCache.txt" "$built/debian/quelvane/usr/bin/quelvane" \
        "$built/debian/files" "$built/debian/quelvane.substvars" "$built/debian/debhelper-build-stamp"
done
for tree in archive unpacked clone-built archive-built unpacked-built; do
    "$tools/debian-package" --source-only "$work/$tree" "$work/made/$tree" >/dev/null
    echo "$tree"
done
)sh";

TEST(DebianSourcePackage, HoldsTheSameFilesWhicheverTreeItIsMadeFrom) {
    const testsupport::TempDir work("quelvane-source-trees");
    const CommandResult made =
        bash(SOURCE_TREES, {SOURCE_DIR.string(), work.path().string(), (SOURCE_DIR / "cmake").string()},
             BUILD_TIMEOUT);
    ASSERT_EQ(made.status.code, 0) << made.out << made.err;
    const std::string name = PACKAGE + "_" + VERSION + ".tar.xz";
    const fs::path clone = work.path() / "made/clone" / name;
    ASSERT_TRUE(fs::is_regular_file(clone)) << made.out << made.err;
    const CommandResult listed = runCommand({"tar", "-tJf", clone}, "");
    for (const std::string& tree : linesOf(made.out)) {
        SCOPED_TRACE(tree);
        const fs::path other = work.path() / "made" / tree / name;
        if (readFile(other) != readFile(clone)) {
            const CommandResult otherListed = runCommand({"tar", "-tJf", other}, "");
            ADD_FAILURE() << "the source package differs from the clone's; its files:\n"
                          << otherListed.out << "\nthe clone's:\n"
                          << listed.out;
        }
    }
}

bool installedHere(const std::string& name) {
    const CommandResult status = runCommand({"dpkg-query", "-W", "-f=${Status}", name}, "");
    return status.status.code == 0 && status.out.find("ok installed") != std::string::npos;
}

// The package names of debian/tests/control's Depends, an entry's alternatives
// side by side; autopkgtest's own "@" entries left out.
std::vector<std::vector<std::string>> declaredTestDepends() {
    std::vector<std::vector<std::string>> depends;
    for (const testsupport::ControlParagraph& test :
         testsupport::controlParagraphs(readFile(SOURCE_DIR / "debian/tests/control"))) {
        const std::optional<std::string> field = test.field("Depends");
        if (!field) {
            continue;
        }
        std::istringstream entries(*field);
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

// debian/tests, as Debian's CI would run them against the installed package:
// autopkgtest's chroot runner installs the package in a throw-away testbed root
// of the release (cmake/debian-root), and runs the viewer there under xvfb-run.
// The root holds what autopkgtest itself needs, so autopkgtest installs every
// package the tests declare, as on Debian's CI: one that is in the root already
// would let a test that forgets to declare it pass. --apt-upgrade: apt's lists
// fetched and the root brought up to date first, as a freshly made testbed would
// be, however old the cached root. The machine never gets the package.
void expectViewerTestPassesInARoot(const std::string& release) {
    const std::optional<Package> package = packageIn(PACKAGE_DIR);
    ASSERT_TRUE(package.has_value())
        << "no package in " << PACKAGE_DIR << ": the DebianPackageFixture.Build test makes it";
    const bool installedBefore = installedHere(PACKAGE);
    const testsupport::TempDir out("quelvane-autopkgtest");
    const CommandResult run =
        inRoot(release, "testbed",
               {"autopkgtest", "--apt-upgrade", "--output-dir", (out.path() / "out").string(),
                package->deb.string(), package->dsc.string(), "--", "chroot", "@ROOT@"});
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.status.code, 0) << tail(run.out) << "\n--- standard error ---\n" << tail(run.err);
    // autopkgtest's summary: one line a test.
    EXPECT_TRUE(std::regex_search(all, std::regex("\nviewer-window +PASS\n"))) << tail(all);
    EXPECT_EQ(installedHere(PACKAGE), installedBefore);

    // The root's release, as its own os-release names it.
    std::smatch root;
    ASSERT_TRUE(
        std::regex_search(all, root, std::regex("A throw-away testbed root of .*\\(([a-z]+)\\)")))
        << tail(all);
    EXPECT_EQ(root[1].str(), codename(release)) << root[0];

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
    expectViewerTestPassesInARoot("machine");
}

// Users who upgrade to the next release keep a working viewer: the package built
// here passes debian/tests in a root of the newer release too. Registered only
// where Debian has a release newer than the machine's.
class AutopkgtestOnTheNewerRelease : public testing::Test {
  public:
    explicit AutopkgtestOnTheNewerRelease(CommandResult asked) : asked_(std::move(asked)) {}
    void TestBody() override {
        ASSERT_EQ(asked_.status.code, 0) << "cmake/debian-root codename newer: " << asked_.err;
        expectViewerTestPassesInARoot("newer");
    }

  private:
    CommandResult asked_;
};

// A failed question to distro-info registers the test too, to fail with what went wrong.
const bool NEWER_RELEASE_TEST_REGISTERED = [] {
    const CommandResult newer = runCommand({DEBIAN_ROOT.string(), "codename", "newer"}, "");
    if (newer.status.code == 0 && newer.out.empty()) {
        return false;
    }
    testing::RegisterTest(
        "Autopkgtest", "ViewerTestPassesInARootOfTheNewerRelease", nullptr, nullptr, __FILE__,
        __LINE__, [newer]() -> testing::Test* { return new AutopkgtestOnTheNewerRelease(newer); });
    return true;
}();

// piuparts, Debian's test that a package installs, removes and purges cleanly:
// in a chroot it unpacks from a base root of the machine's release, the minimal
// root it would make by itself, with
// the root's apt sources, it installs the package with its dependencies, removes
// and purges it, and fails on any file, user, group or alternative left behind,
// or any file changed that the package does not own. Its mounts live in
// namespaces of their own (debian-root within), however it ends.
TEST(Piuparts, InstallsRemovesAndPurgesLeavingNothingBehind) {
    const std::optional<Package> package = packageIn(PACKAGE_DIR);
    ASSERT_TRUE(package.has_value())
        << "no package in " << PACKAGE_DIR << ": the DebianPackageFixture.Build test makes it";
    const testsupport::TempDir work("quelvane-piuparts");
    const CommandResult tarball =
        runCommand({DEBIAN_ROOT.string(), "tarball", "machine", "base"}, "", BUILD_TIMEOUT);
    ASSERT_EQ(tarball.status.code, 0) << tarball.err;
    const CommandResult run = runCommand(
        {DEBIAN_ROOT.string(), "within", "piuparts",
         "--basetgz=" + tarball.out.substr(0, tarball.out.find('\n')), "--keep-sources-list",
         "--distribution=" + codename("machine"), "--tmpdir=" + work.path().string(),
         "--no-upgrade-test", package->deb.string()},
        "", BUILD_TIMEOUT);
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.status.code, 0) << tail(all);
    EXPECT_NE(all.find("PASS: All tests."), std::string::npos) << tail(all);
}

} // namespace
