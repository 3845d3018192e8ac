// Wine as the runtime of the Windows build (runtime.h): what the Windows row
// tells it, and where the Windows suite finds its booted prefix, Wine itself and
// its server, for the Windows row's own checks (wine_test.cpp) as for every viewer.
#pragma once

#include "runtime.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wine {

// The Windows row's settings of its runtime (tests/wine/CMakeLists.txt), which
// the row defines as settings().
struct Settings {
    std::string_view prefixTemplate{}; // the booted prefix each viewer gets a copy of
    std::string_view server{};         // Wine's server
    std::string_view exitCodeReader{}; // the Windows program that reads a viewer's exit code
    std::string_view windowsBuild{};   // the windows preset's build, installed in the prefix
    // Libraries that a host may preload into a program under Wine, for the checks
    // that the viewer still starts and ends as it should.
    std::string_view slowExitLibrary{};
    std::string_view sharedDataPageLibrary{};
    std::string_view icons{}; // the program's icons, one a size
};
const Settings& settings();

// A runtime ready for one viewer: its own prefix, and the reader of its exit code.
std::unique_ptr<e2e::Runtime> startRuntime();

// The booted prefix that each viewer gets a copy of (WineTemplate.Create).
std::filesystem::path prefixTemplate();
// Wine in front of a program, as the Windows row starts the viewer: its command
// without the program.
std::vector<std::string> wineCommand();
// Wine's server, started as Wine is.
std::vector<std::string> serverCommand();

} // namespace wine
