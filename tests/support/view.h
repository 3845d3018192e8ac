// Where the viewer's camera puts a point: an eye-space position seen through a
// 65-degree vertical field of view in a 350 x 350 window. The tests derive the
// expected picture from this, independently of the program's own matrices.
#pragma once

#include <cmath>
#include <numbers>

namespace testsupport {

struct EyePoint {
    double x, y, z; // z < 0: in front of the eye
};

// Pixels from the window's top left.
struct WindowPoint {
    double x, y;
};

inline WindowPoint projectToWindow(EyePoint eye) {
    constexpr double SIZE = 350.0;
    const double f = 1.0 / std::tan(65.0 / 2.0 * std::numbers::pi / 180.0);
    const double ndcX = f * eye.x / -eye.z;
    const double ndcY = f * eye.y / -eye.z;
    return {(ndcX + 1.0) / 2.0 * SIZE, SIZE - (ndcY + 1.0) / 2.0 * SIZE};
}

} // namespace testsupport
