// Wine as the runtime of the Windows build (runtime.h): where the Windows suite
// finds its booted prefix, Wine itself and its server, for the Windows row's
// own checks (wine_test.cpp) as for every viewer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wine {

// The booted prefix that each viewer gets a copy of (WineTemplate.Create).
const std::filesystem::path& prefixTemplate();
// Wine in front of a program, as the Windows row starts the viewer: its command
// without the program.
std::vector<std::string> wineCommand();
// Wine's server, started as Wine is.
std::vector<std::string> serverCommand();

} // namespace wine
