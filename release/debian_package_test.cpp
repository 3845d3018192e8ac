// The viewer installed where a Debian desktop looks, and its Debian package as
// sbuild builds it (the DebianPackage.Build fixture), checked with Debian's own
// tools: lintian, hardening-check, reprotest, autopkgtest and piuparts among them.
#include "app/project_facts.h"
#include "control_file.h"
#include "debian_checks.h"
#include "installed_tree.h"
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
        ASSERT_EQ(runCommand({"dpkg-deb", "-x", deb(), root()}, "").status, testsupport::SUCCEEDED);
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
    release::expectDesktopLayout(root() / "usr", MANUAL + ".gz");

    // Nothing more and nothing less, all root's.
    std::set<std::string> expected{
        "./usr/" + PROGRAM,
        "./usr/share/applications/" + APP_ID + ".desktop",
        "./usr/share/doc/" + PACKAGE + "/changelog.gz",
        "./usr/share/doc/" + PACKAGE + "/copyright",
        "./usr/share/man/man1/" + MANUAL + ".gz",
        "./usr/share/metainfo/" + APP_ID + ".metainfo.xml",
    };
    for (int size : release::sourceIconSizes()) {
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
    const CommandResult version = testsupport::runScript(
        "dpkg-parsechangelog -l \"$1\" -S Version", {(SOURCE_DIR / "debian/changelog").string()});
    ASSERT_EQ(version.status, testsupport::SUCCEEDED) << version.err;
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
    EXPECT_EQ(changelog.status, testsupport::SUCCEEDED);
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
    EXPECT_EQ(found.status, testsupport::SUCCEEDED) << found.err;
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
            .status,
        testsupport::SUCCEEDED);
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
    EXPECT_EQ(number.status, testsupport::SUCCEEDED) << number.err;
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
    EXPECT_EQ(run.status, testsupport::SUCCEEDED)
        << lastPart(run.out) << "\n--- standard error ---\n"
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
    EXPECT_EQ(run.status, testsupport::SUCCEEDED) << lastPart(all);
    EXPECT_NE(all.find("PASS: All tests."), std::string::npos) << lastPart(all);
}

} // namespace
