// An installed tree of the program, the package's or cmake --install's: every
// file where a Debian desktop looks, valid for its tools and true to its sources.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace release {

// The sizes of the icons the source holds, as the pictures in data/icons/
// themselves give them: every one must be installed.
std::set<int> sourceIconSizes();

// The program, desktop entry, icons, AppStream metainfo and manual under usr/
// (the manual as manualName, compressed or not), each checked by the tool a
// desktop or software centre relies on, and what each says of the program.
void expectDesktopLayout(const std::filesystem::path& usr, const std::string& manualName);

} // namespace release
