// What the program's icon pictures must show, as the Debian package and the
// Windows program ship them: the teapot on transparency.
#pragma once

#include "picture_file.h"

namespace release {

// The teapot on a transparent background: the corners show nothing at all, the
// middle of the picture is the lit shape and opaque, and the shape covers a good
// part of the square but far from all of it.
void expectShapeOnTransparency(const testsupport::RgbaImage& icon);

} // namespace release
