// The arm64 package as sbuild cross-builds it (the Arm64Package.Build fixture),
// checked with Debian's tools as the host's package is.
#include "debian_checks.h"
#include "process.h"
#include "temp_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;
using testsupport::CommandResult;
using testsupport::runCommand;

const fs::path PACKAGE_DIR = RELEASE_ARM64_DEB_DIR;
const std::string PACKAGE = QUELVANE_PROJECT_NAME;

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
        const std::optional<release::PackageBuild> built = release::packageBuildIn(PACKAGE_DIR);
        ASSERT_TRUE(built.has_value() && built->debs.contains(PACKAGE))
            << "no package in " << PACKAGE_DIR << ": the Arm64Package.Build fixture makes it";
        build_ = *built;
        work_.emplace("arm64", RELEASE_WORK_DIR);
        fs::create_directory(work() / "tmp");
        const CommandResult unpack =
            runCommand({"dpkg-deb", "-x", build_.debs.at(PACKAGE), work() / "root"}, "");
        ASSERT_EQ(unpack.status, testsupport::SUCCEEDED) << unpack.err;
    }
    void TearDown() override { work_.reset(); }
    fs::path program() const { return work() / "root/usr/bin" / QUELVANE_COMMAND; }
    const release::PackageBuild& build() const { return build_; }

    // The test's own folder, with a tmp folder for the tools' temporary files.
    const fs::path& work() const { return work_->path(); }

  private:
    release::PackageBuild build_;
    std::optional<testsupport::TempDir> work_;
};

TEST_F(Arm64Package, LintianFindsNothingAtAll) {
    // Both binary packages and the .buildinfo, through the .changes of the build.
    release::expectLintianFindsNothing(build().changes, work() / "tmp");
}

TEST_F(Arm64Package, ArmProgramHardenedWithItsSymbolsInTheDebugPackage) {
    const CommandResult header = runCommand({"readelf", "-h", program()}, "");
    ASSERT_EQ(header.status, testsupport::SUCCEEDED) << header.err;
    EXPECT_TRUE(hasLineStartingWith(header.out, "  Machine:                           AArch64"))
        << header.out;
    ASSERT_TRUE(build().debs.contains(PACKAGE + "-dbgsym"));
    release::expectHardenedWithSymbolsInDebugPackage(program(),
                                                     build().debs.at(PACKAGE + "-dbgsym"));
}

// A cross build of the binary packages alone: its record names arm64 and nothing else.
TEST_F(Arm64Package, ChangesRecordWhatWasBuilt) {
    release::expectChangesRecordTheBuild(PACKAGE_DIR, {"arm64"},
                                         fs::path(QUELVANE_SOURCE_DIR) / "debian/changelog");
}

} // namespace
