// The viewer installed where a Debian desktop looks, and its Debian package as
// sbuild builds it (the DebianPackage.Build fixture), checked with Debian's own
// tools: lintian, hardening-check, reprotest, autopkgtest and piuparts among them.
#include "app/project_facts.h"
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

const std::string APP_ID = QUELVANE_APP_ID;
// The Debian package's name, the project's.
const std::string PACKAGE = QUELVANE_PROJECT_NAME;
// The installed program, and the manual named after it.
const std::string PROGRAM = std::string(QUELVANE_BINDIR) + "/" + QUELVANE_COMMAND;
const std::string MANUAL = std::string(QUELVANE_COMMAND) + ".1";
const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;
const fs::path RELEASE_TOOLS = SOURCE_DIR / "release";
// Where the DebianPackage.Build fixture has built the package once for every
// test of this run that needs it.
const fs::path PACKAGE_DIR = RELEASE_DEB_DIR;
// The releases the package is tested on: the machine's, and the one its users
// upgrade to, if Debian has one.
const std::string MACHINE = MACHINE_RELEASE;
const std::string NEWER = NEWER_RELEASE;
// A package build, an autopkgtest or piuparts run take a minute or two; this is
// for a slow machine running the suite.
constexpr auto BUILD_TIMEOUT = std::chrono::minutes(12);

using testsupport::lastPart;
using testsupport::linesOf;
using testsupport::readFile;

// Runs a bash script with arguments $1...
CommandResult bash(const std::string& script, const std::vector<std::string>& args,
                   std::chrono::milliseconds timeout = 60s) {
    std::vector<std::string> argv{"bash", "-c", script, "bash"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, "", timeout);
}

// The sizes of the icons the source holds, as the pictures in data/icons/
// themselves give them: every one must be installed.
std::set<int> sourceIconSizes() {
    return release::iconSizes(SOURCE_DIR / "data/icons");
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
        EXPECT_EQ(release::pngSize(icon), std::make_pair(size, size));
        SCOPED_TRACE(icon.string());
        release::expectShapeOnTransparency(testsupport::readRgba(icon));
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
    release::expectMetadataTellsTheTruth(usr, manual);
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

// The package of the source as it is now, and its contents unpacked with dpkg-deb.
class DebianPackage : public testing::Test {
  protected:
    void SetUp() override {
        std::optional<release::PackageBuild> built = release::packageBuildIn(PACKAGE_DIR);
        ASSERT_TRUE(built.has_value())
            << "no package in " << PACKAGE_DIR << ": the DebianPackage.Build fixture makes it";
        package_ = *built;
        ASSERT_TRUE(package_.debs.contains(PACKAGE))
            << "no " << PACKAGE << " in " << package_.changes;
        ASSERT_EQ(runCommand({"dpkg-deb", "-x", deb(), root()}, "").status.code, 0);
    }

    const release::PackageBuild& package() const { return package_; }
    fs::path deb() const { return package_.debs.at(PACKAGE); }
    fs::path dbgsym() const { return package_.debs.at(PACKAGE + "-dbgsym"); }
    fs::path root() const { return unpacked_.path() / "root"; }
    // For the tools' own temporary files, which lintian does not always remove.
    fs::path scratch() const {
        fs::create_directories(unpacked_.path() / "tmp");
        return unpacked_.path() / "tmp";
    }

  private:
    release::PackageBuild package_;
    testsupport::TempDir unpacked_{"quelvane-package"};
};

TEST_F(DebianPackage, LintianFindsNothingAtAll) {
    // Through the .changes: the source package, both binary packages and the .buildinfo.
    release::expectLintianFindsNothing(package().changes, scratch());
}

TEST_F(DebianPackage, ProgramIsHardenedAndItsSymbolsAreInTheDebugPackage) {
    release::expectHardenedWithSymbolsInDebugPackage(root() / "usr" / PROGRAM, dbgsym());
}

// The record of the build: the source package and the binary ones of this
// machine's architecture, each file as it was made.
TEST_F(DebianPackage, ChangesRecordWhatWasBuilt) {
    const CommandResult arch = runCommand({"dpkg", "--print-architecture"}, "");
    release::expectChangesRecordTheBuild(PACKAGE_DIR, {"source", testsupport::firstLine(arch.out)},
                                         SOURCE_DIR / "debian/changelog");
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
    for (int size : sourceIconSizes()) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        expected.insert("./usr/share/icons/hicolor/" + dir + "/apps/" + APP_ID + ".png");
    }
    const CommandResult listing = runCommand({"dpkg-deb", "-c", deb()}, "");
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
    const CommandResult fields = runCommand({"dpkg-deb", "-f", deb()}, "");
    const std::vector<release::ControlParagraph> built = release::controlParagraphs(fields.out);
    ASSERT_EQ(built.size(), 1U) << fields.out;
    const std::vector<release::ControlParagraph> control =
        release::controlParagraphs(readFile(SOURCE_DIR / "debian/control"));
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

// A command as root: through sudo for any other user, which asks for no password
// where the scripts run the suite (scripts/test).
std::vector<std::string> asRoot(std::vector<std::string> command) {
    if (geteuid() != 0) {
        command.insert(command.begin(), {"sudo", "--non-interactive", "--"});
    }
    return command;
}

// The build root of a release as chroot-tarball keeps it for sbuild, autopkgtest
// and piuparts (the ChrootTarballs.Make fixture made it).
fs::path chrootTarball(const std::string& release) {
    const CommandResult found =
        runCommand({(RELEASE_TOOLS / "chroot-tarball").string(), release}, "", BUILD_TIMEOUT);
    EXPECT_EQ(found.status.code, 0) << found.err;
    return testsupport::firstLine(found.out);
}

// How the DebianPackage.Build fixture makes the packages, each build of
// reprotest's once: the binary packages built where reprotest put the source,
// and the source package as release/debian-package makes it, from the files git
// does not ignore there, whatever the build path's name.
const char* const BUILD_BOTH = R"sh(
dpkg-buildpackage --build=binary --no-sign -Jauto
release/debian-package --source-only . build/out >/dev/null
mv ../*.deb build/out/
)sh";

// reprotest builds a fresh copy of the source twice on this machine, which holds
// the Build-Depends (reprotest's own null virtual server, as Debian's CI runs it
// in a container of the release), the second time under every variation it can
// apply here (reprotest_checks.h), and compares the binary and source packages
// byte for byte.
TEST(Reprotest, EveryVariationThisMachineAllowsGivesTheSameBytes) {
    const testsupport::TempDir work("quelvane-reprotest");
    const fs::path source = work.path() / "quelvane";
    ASSERT_EQ(
        runCommand({(RELEASE_TOOLS / "copy-source").string(), SOURCE_DIR.string(), source.string()},
                   "")
            .status.code,
        0);
    // What the package build makes, as its .changes names it, but the record of
    // the build itself (the .buildinfo names the time and the machine).
    const std::optional<release::PackageBuild> package = release::packageBuildIn(PACKAGE_DIR);
    ASSERT_TRUE(package.has_value())
        << "no package in " << PACKAGE_DIR << ": the DebianPackage.Build fixture makes it";
    std::vector<std::string> artefacts;
    for (const std::string& file : package->files) {
        if (!file.ends_with(".buildinfo")) {
            artefacts.push_back("build/out/" + file);
        }
    }
    const release::ReprotestBuild build{source, BUILD_BOTH,
                                        "build/out/*.deb build/out/*.dsc build/out/*.tar.xz",
                                        artefacts, work.path() / "store"};
    release::expectSameBytesUnderEveryVariation(
        runCommand(release::reprotestCommand(build), "", BUILD_TIMEOUT), build);
}

// The source package is made from the same files whichever tree it is made
// from: a clone of the checkout (a repository of its own with the checkout's
// files where the checkout is no clone, as in a root of another release), an
// unpacked tarball of that clone, the unpacked source package itself, and each
// of them holding what builds leave behind: a preset's build, the files a
// refused build in the source folder leaves, and dpkg-buildpackage's in the tree;
// and each of the three lying inside another, unrelated repository whose
// .gitignore would ignore some of the project's files, with the temporary
// files inside that repository, or inside the tree itself.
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
# The same trees inside another, unrelated repository, whose .gitignore would
# ignore some of the project's files, with TMPDIR inside that repository, and
# then inside the tree itself, where nothing ignores it.
outer=$work/outer
git init -q "$outer"
printf '%s\n' '*.png' '*.in' '*.cpp' 'debian/' 'release/' 'tmp/' >"$outer/.gitignore"
git -C "$outer" add .gitignore
git -C "$outer" -c user.name=test -c user.email=test@example.org commit -q -m outer
mkdir "$outer/tmp"
for tree in clone archive unpacked; do
    cp -a "$work/$tree" "$outer/$tree"
    TMPDIR=$outer/tmp "$tools/debian-package" --source-only "$outer/$tree" "$work/made/outer-$tree" >/dev/null
    echo "outer-$tree"
    mkdir "$outer/$tree/tmp"
    TMPDIR=$outer/$tree/tmp "$tools/debian-package" --source-only "$outer/$tree" \
        "$work/made/outer-$tree-tmpdir" >/dev/null
    echo "outer-$tree-tmpdir"
done
)sh";

TEST(DebianSourcePackage, HoldsTheSameFilesWhicheverTreeItIsMadeFrom) {
    const testsupport::TempDir work("quelvane-source-trees");
    const CommandResult made =
        bash(SOURCE_TREES, {SOURCE_DIR.string(), work.path().string(), RELEASE_TOOLS.string()},
             BUILD_TIMEOUT);
    ASSERT_EQ(made.status.code, 0) << made.out << made.err;
    // The one tarball of the clone's source package, as its .dsc names it.
    fs::path clone;
    for (const fs::directory_entry& file : fs::directory_iterator(work.path() / "made/clone")) {
        if (file.path().string().find(".tar.") != std::string::npos) {
            clone = file.path();
        }
    }
    ASSERT_TRUE(fs::is_regular_file(clone)) << made.out << made.err;
    const std::string name = clone.filename().string();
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
// side by side. autopkgtest's "@" is the source's own binary packages, each an
// entry of its own, as debian/control names them; its other "@" entries
// (@builddeps@, say) are left out.
std::vector<std::vector<std::string>> declaredTestDepends() {
    const std::vector<release::ControlParagraph> control =
        release::controlParagraphs(readFile(SOURCE_DIR / "debian/control"));
    std::vector<std::vector<std::string>> depends;
    for (const release::ControlParagraph& test :
         release::controlParagraphs(readFile(SOURCE_DIR / "debian/tests/control"))) {
        const std::optional<std::string> field = test.field("Depends");
        if (!field) {
            continue;
        }
        std::istringstream entries(*field);
        for (std::string entry; std::getline(entries, entry, ',');) {
            std::string first;
            std::istringstream(entry) >> first;
            if (first == "@") {
                for (std::size_t binary = 1; binary < control.size(); ++binary) {
                    depends.push_back({control[binary].field("Package").value_or("")});
                }
                continue;
            }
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

// The version of Debian a release's codename is: "12" for bookworm.
std::string releaseNumber(const std::string& codename) {
    const CommandResult number =
        runCommand({"debian-distro-info", "--series=" + codename, "--release"}, "");
    EXPECT_EQ(number.status.code, 0) << number.err;
    return testsupport::firstLine(number.out);
}

// debian/tests, as Debian's CI runs them against the installed package:
// autopkgtest's unshare runner unpacks a fresh testbed from the release's build
// root, installs the package there and runs the viewer under xvfb-run, as this
// user, in namespaces of its own. The root holds only Essential, apt and
// build-essential, so autopkgtest installs every package the tests declare, as
// on Debian's CI: one that is in the root already would let a test that forgets
// to declare it pass. --apt-upgrade: apt's lists fetched and the testbed brought
// up to date first. The machine never gets the package. TMPDIR is where
// autopkgtest unpacks its testbed and keeps its own files, wherever it lies.
void expectViewerTestPasses(const std::string& release, const fs::path& tmpdir) {
    const std::optional<release::PackageBuild> package = release::packageBuildIn(PACKAGE_DIR);
    ASSERT_TRUE(package.has_value() && package->debs.contains(PACKAGE) && !package->dsc.empty())
        << "no package in " << PACKAGE_DIR << ": the DebianPackage.Build fixture makes it";
    const bool installedBefore = installedHere(PACKAGE);
    const testsupport::TempDir out("quelvane-autopkgtest");
    const CommandResult run = runCommand(
        {"env", "TMPDIR=" + tmpdir.string(), "autopkgtest", "--apt-upgrade", "--output-dir",
         (out.path() / "out").string(), package->debs.at(PACKAGE).string(), package->dsc.string(),
         "--", "unshare", "--tarball", chrootTarball(release).string()},
        "", BUILD_TIMEOUT);
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.status.code, 0) << lastPart(run.out) << "\n--- standard error ---\n"
                                  << lastPart(run.err);
    // autopkgtest's summary: one line a test.
    EXPECT_TRUE(std::regex_search(all, std::regex("\nviewer-window +PASS\n"))) << lastPart(all);
    EXPECT_EQ(installedHere(PACKAGE), installedBefore);

    // The testbed's release, as its base-files' version names it: 12.4+deb12u11.
    const std::string packages = readFile(out.path() / "out" / "testbed-packages");
    std::smatch baseFiles;
    ASSERT_TRUE(std::regex_search(packages, baseFiles, std::regex("\nbase-files\t([0-9]+)[.]")))
        << packages;
    EXPECT_EQ(baseFiles[1].str(), releaseNumber(release)) << "the testbed's base-files";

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

// With its temporary files under /tmp, as for a checkout there or a user whose
// TMPDIR is /tmp/user/UID (libpam-tmpdir).
TEST(Autopkgtest, ViewerTestPassesWithItsTemporaryFilesUnderTmp) {
    const testsupport::TempDir tmp("quelvane-tmpdir", "/tmp");
    expectViewerTestPasses(MACHINE, tmp.path());
}

// Users who upgrade to the next release keep a working viewer: the package built
// here passes debian/tests in a testbed of the newer release too. Registered only
// where Debian has a release newer than the machine's.
class AutopkgtestOnTheNewerRelease : public testing::Test {
  public:
    void TestBody() override { expectViewerTestPasses(NEWER, fs::temp_directory_path()); }
};

const bool NEWER_RELEASE_TEST_REGISTERED = [] {
    if (NEWER.empty()) {
        return false;
    }
    testing::RegisterTest("Autopkgtest", "ViewerTestPassesOnTheNewerRelease", nullptr, nullptr,
                          __FILE__, __LINE__,
                          []() -> testing::Test* { return new AutopkgtestOnTheNewerRelease; });
    return true;
}();

// piuparts, Debian's test that a package installs, removes and purges cleanly,
// as root: it unpacks its chroot from the release's build root, with the root's
// apt sources, brings it up to date, installs the package with its
// dependencies, removes and purges it, and fails on any file, user, group or
// alternative left behind, or any file changed that the package does not own.
// Its chroot lies under /tmp, never in the checkout: the files it leaves should
// it be killed are root's. Its mounts and processes live in namespaces of their
// own, with a /proc of its own pid namespace too: piuparts asks lsof whether any
// process still uses its chroot, and Debian 13's lsof, reading the machine's
// /proc from another pid namespace, aborts ("stack smashing detected") while
// processes of other mount namespaces run (another test's testbed), which
// piuparts takes for a process left in its chroot.
TEST(Piuparts, InstallsRemovesAndPurgesLeavingNothingBehind) {
    const std::optional<release::PackageBuild> package = release::packageBuildIn(PACKAGE_DIR);
    ASSERT_TRUE(package.has_value() && package->debs.contains(PACKAGE))
        << "no package in " << PACKAGE_DIR << ": the DebianPackage.Build fixture makes it";
    const CommandResult run = runCommand(
        asRoot({"unshare", "--mount", "--propagation", "private", "--pid", "--fork", "--kill-child",
                "--mount-proc", "piuparts", "--basetgz=" + chrootTarball(MACHINE).string(),
                "--keep-sources-list", "--distribution=" + MACHINE, "--tmpdir=/tmp",
                "--no-upgrade-test", package->debs.at(PACKAGE).string()}),
        "", BUILD_TIMEOUT);
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.status.code, 0) << lastPart(all);
    EXPECT_NE(all.find("PASS: All tests."), std::string::npos) << lastPart(all);
}

} // namespace
