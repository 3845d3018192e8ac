// The template linked rather than copied (Wine replaces the files it changes,
// the registry included, instead of writing into them), and its registry
// copied all the same.
#include "wine_prefix.h"

#include "process.h"
#include "wine_runtime.h"

#include <chrono>

namespace wine {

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

WinePrefix::WinePrefix(const fs::path& templateDir)
    : dir_("wine", templateDir.parent_path() / "work") {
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
    // while: end them now, and wait until they have.
    std::vector<std::string> kill = serverCommand();
    kill.push_back("-k");
    runToEnd(kill, environment());
    std::vector<std::string> wait = serverCommand();
    wait.push_back("-w");
    runToEnd(wait, environment());
}

} // namespace wine
