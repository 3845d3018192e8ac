// The arm64 package as scripts/package arm64 cross-builds it: checked with Debian's
// tools, and its program, taken from the package, run under qemu with arm64 Mesa.
#include "debian_checks.h"
#include "temp_dir.h"
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::CommandResult;
using testsupport::runCommand;

// What the fixture test made: the package, its debug symbols and the record of the
// build, and the GL probe cross-built for arm64.
const fs::path ARM64 = ARM64_DIR;
const fs::path DEB = ARM64 / "quelvane_1.0.0_arm64.deb";
const fs::path DBGSYM = ARM64 / "quelvane-dbgsym_1.0.0_arm64.deb";
const fs::path CHANGES = ARM64 / "quelvane_1.0.0_arm64.changes";
const fs::path GL_STRINGS = ARM64 / "quelvane_gl_strings";
const char* const QEMU = "qemu-aarch64-static";
// An emulated program starts and draws several times slower than a native one.
constexpr std::chrono::milliseconds EMULATION_PATIENCE = 120s;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool hasLineStartingWith(const std::string& text, const std::string& start) {
    const std::vector<std::string> lines = linesOf(text);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(start); });
}

// The package's contents, unpacked with dpkg-deb into a folder of the build
// directory that goes with the test, beside the temporary files of the tools.
class Arm64Package : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(DEB)) << DEB << ": the arm64.setup test makes it";
        work_.emplace("unpacked", ARM64);
        fs::create_directory(work() / "tmp");
        const CommandResult unpack = runCommand({"dpkg-deb", "-x", DEB, work() / "root"}, "");
        ASSERT_EQ(unpack.status.code, 0) << unpack.err;
    }
    void TearDown() override { work_.reset(); }
    fs::path program() const { return work() / "root/usr/bin/quelvane"; }

    // The test's own folder, with a tmp folder for the tools' temporary files.
    const fs::path& work() const { return work_->path(); }

  private:
    std::optional<testsupport::TempDir> work_;
};

TEST_F(Arm64Package, LintianFindsNothingAtAll) {
    // Both binary packages and the .buildinfo, through the .changes of the build.
    e2e::expectLintianFindsNothing(CHANGES, work() / "tmp");
}

TEST_F(Arm64Package, ArmProgramHardenedWithItsSymbolsInTheDebugPackage) {
    const CommandResult header = runCommand({"readelf", "-h", program()}, "");
    ASSERT_EQ(header.status.code, 0) << header.err;
    EXPECT_TRUE(hasLineStartingWith(header.out, "  Machine:                           AArch64"))
        << header.out;
    e2e::expectHardenedWithSymbolsInDebugPackage(program(), DBGSYM);
}

// The packaged program under qemu's user-mode emulator, which loads the arm64
// libraries the package depends on and arm64 Mesa from the machine's multiarch folders.
class Emulated : public Arm64Package, public testing::WithParamInterface<e2e::Desktop> {
  protected:
    e2e::Viewer start() const {
        e2e::ViewerOptions options;
        options.argv = {QEMU, program()};
        options.desktop = GetParam();
        options.patience = EMULATION_PATIENCE;
        return e2e::Viewer(options);
    }
};

TEST_P(Emulated, ReportFromArmMesaThenCreditsOnEscape) {
    e2e::Viewer viewer = start();
    // The vendor, renderer and version that an arm64 program of its own reads from
    // the same driver on the same display.
    const CommandResult probe = runCommand({QEMU, GL_STRINGS}, viewer.display(), 2min);
    ASSERT_EQ(probe.status.code, 0) << probe.err;
    const std::vector<std::string> strings = linesOf(probe.out);
    ASSERT_EQ(strings.size(), 3U) << probe.out;
    for (const std::string& line : strings) {
        EXPECT_FALSE(line.empty() || line == "(null)") << probe.out;
    }
    EXPECT_EQ(viewer.quitWithEscape(), probe.out + "\nTouches :\n\tESC - Quitter\n" + e2e::CREDITS);
}

TEST_P(Emulated, TitledWindowOfTheRightSizeShowingTheOrangeShapeAndTheOverlay) {
    e2e::Viewer viewer = start();
    viewer.expectTitleAndSize();

    e2e::expectFirstFrame(viewer.screenshot());
    EXPECT_TRUE(viewer.running());
}

TEST_P(Emulated, WireframeFromTheMenuThinsTheShapeAndRenamesTheMode) {
    e2e::Viewer viewer = start();
    const testsupport::Image solid = viewer.screenshot();
    viewer.choose({"Mode", "Wireframe"});
    const testsupport::Image wire = viewer.screenshot();
    // Twelve edges instead of six faces.
    EXPECT_LT(testsupport::footprint(wire, testsupport::isShapeColour).count,
              0.35 * static_cast<double>(
                         testsupport::footprint(solid, testsupport::isShapeColour).count));
    // "Solid" becomes "Wireframe": four characters longer.
    EXPECT_NEAR(e2e::lineText(wire, e2e::Line::Mode).box.right -
                    e2e::lineText(solid, e2e::Line::Mode).box.right,
                4 * testsupport::overlayCellWidth(), 3.0);
    EXPECT_TRUE(viewer.running());
}

TEST_P(Emulated, ExitFromTheMenuPrintsTheCredits) {
    e2e::Viewer viewer = start();
    viewer.choose({"Exit (esc)"});
    const std::string out = viewer.expectQuitWithCredits();
    EXPECT_TRUE(out.find("\nTouches :\n\tESC - Quitter\n") != std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(, Emulated, testing::ValuesIn(e2e::DESKTOPS), e2e::desktopName);

} // namespace
