// The viewer's own build installed as cmake --install puts it, as a packager
// or a user without the package would: the same checks as the package's tree.
#include "installed_tree.h"
#include "process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CommandResult;
using testsupport::runCommand;

const std::string MANUAL = std::string(QUELVANE_COMMAND) + ".1";

TEST(Install, PutsEveryFileWhereDebianLooks) {
    const testsupport::TempDir root("quelvane-install");
    const CommandResult install = runCommand({"env", "DESTDIR=" + root.path().string(), "cmake",
                                              "--install", QUELVANE_BUILD_DIR, "--prefix", "/usr"},
                                             "");
    ASSERT_EQ(install.status, testsupport::SUCCEEDED) << install.err;
    // Uncompressed: debhelper compresses the manual in the package.
    release::expectDesktopLayout(root.path() / "usr", MANUAL);
}

} // namespace
