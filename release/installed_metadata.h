// What the installed desktop entry, metainfo and manual, and debian/'s control and
// copyright files, say of the program, checked against where each fact comes from.
#pragma once

#include <filesystem>
#include <string>

namespace release {

// usr is an installed tree's usr/; manual is the manual page under it, compressed
// or not. The facts come from CMake (the project's name and version, the
// program's file name, the install folders, the application id), the README's
// title, the window title and credits the end-to-end tests expect, LICENSE, and
// debian/changelog, control and copyright of the source the tree was built
// from: none is typed here.
void expectMetadataTellsTheTruth(const std::filesystem::path& usr,
                                 const std::filesystem::path& manual);

} // namespace release
