// The arm64 package as the arm64_package target cross-builds it, checked with
// Debian's tools; the one suite (tests/e2e) runs its program under qemu with
// arm64 Mesa.
#include "debian_checks.h"
#include "temp_dir.h"
#include "text_file.h"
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

// What the fixture made: the package, its debug symbols and the record of the build.
const fs::path PACKAGE_DIR = ARM64_PACKAGE_DIR;
const std::string NAME = std::string(QUELVANE_PROJECT_NAME) + "_" + QUELVANE_VERSION;
const fs::path DEB = PACKAGE_DIR / (NAME + "_arm64.deb");
const fs::path DBGSYM =
    PACKAGE_DIR / (std::string(QUELVANE_PROJECT_NAME) + "-dbgsym_" + QUELVANE_VERSION + "_arm64.deb");
const fs::path CHANGES = PACKAGE_DIR / (NAME + "_arm64.changes");

bool hasLineStartingWith(const std::string& text, const std::string& start) {
    const std::vector<std::string> lines = testsupport::linesOf(text);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(start); });
}

// The package's contents, unpacked with dpkg-deb into a folder of the build
// directory that goes with the test, beside the temporary files of the tools.
class Arm64Package : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(DEB)) << DEB << ": the arm64.Package fixture makes it";
        fs::create_directories(ARM64_WORK_DIR);
        work_.emplace("unpacked", ARM64_WORK_DIR);
        fs::create_directory(work() / "tmp");
        const CommandResult unpack = runCommand({"dpkg-deb", "-x", DEB, work() / "root"}, "");
        ASSERT_EQ(unpack.status.code, 0) << unpack.err;
    }
    void TearDown() override { work_.reset(); }
    fs::path program() const { return work() / "root/usr/bin" / QUELVANE_COMMAND; }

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

} // namespace
