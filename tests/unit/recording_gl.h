// A stand-in for GLUT's shape calls that writes down each call with its
// arguments, so the shape table can be checked without a display.
#pragma once

#include <string>
#include <vector>

namespace recording {
// Calls made since the last clear, as "glutSolidCube(2.5)".
std::vector<std::string>& calls();
} // namespace recording
