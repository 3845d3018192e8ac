// The template linked rather than copied (Wine replaces the files it changes,
// the registry included, instead of writing into them), and its registry
// copied all the same.
#include "wine_prefix.h"

#include "process.h"

#include <chrono>

namespace e2e {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

void runToEnd(const std::vector<std::string>& argv, const std::string& environment) {
    testsupport::ChildOptions options;
    options.environment = {environment};
    testsupport::Child child(argv, options);
    if (!child.wait(30s)) {
        child.stop(0ms);
    }
}

} // namespace

WinePrefix::WinePrefix(const fs::path& templateDir, std::string wineServer)
    : dir_("wine", templateDir.parent_path() / "work"), wineServer_(std::move(wineServer)) {
    fs::copy(templateDir, path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                 fs::copy_options::create_hard_links);
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
        fs::remove(path() / hive);
        fs::copy_file(templateDir / hive, path() / hive);
    }
}

WinePrefix::~WinePrefix() {
    // The Wine server and the services it started outlive the program for a
    // while: end them now, and wait until they have. Without TMPDIR, as the
    // viewer is started (tests/CMakeLists.txt): Wine 10 aborts wherever it is set.
    runToEnd({"env", "-u", "TMPDIR", wineServer_, "-k"}, environment());
    runToEnd({"env", "-u", "TMPDIR", wineServer_, "-w"}, environment());
}

} // namespace e2e
