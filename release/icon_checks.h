// What the program's icon pictures must show, as the Debian package and the
// Windows program ship them: the teapot on transparency; and the one reader of
// the sizes the source's icons have.
#pragma once

#include "picture_file.h"

#include <filesystem>
#include <set>
#include <utility>

namespace release {

// Width and height from a PNG file's header chunk.
std::pair<int, int> pngSize(const std::filesystem::path& file);

// The sizes of the icons in a folder of them (data/icons/), as the pictures'
// own headers give them, each square: every one must be shipped.
std::set<int> iconSizes(const std::filesystem::path& dir);

// The teapot on a transparent background: the corners show nothing at all, the
// middle of the picture is the lit shape and opaque, and the shape covers a good
// part of the square but far from all of it.
void expectShapeOnTransparency(const testsupport::RgbaImage& icon);

} // namespace release
