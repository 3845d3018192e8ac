// The arm64 package as scripts/package arm64 cross-builds it, checked with Debian's
// tools; the one suite (tests/e2e) runs its program under qemu with arm64 Mesa.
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

// What the fixture test made: the package, its debug symbols and the record of the build.
const fs::path ARM64 = ARM64_DIR;
const fs::path DEB = ARM64 / "quelvane_1.0.0_arm64.deb";
const fs::path DBGSYM = ARM64 / "quelvane-dbgsym_1.0.0_arm64.deb";
const fs::path CHANGES = ARM64 / "quelvane_1.0.0_arm64.changes";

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

} // namespace
