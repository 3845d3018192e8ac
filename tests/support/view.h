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

inline constexpr double VIEW_SIZE = 350.0;         // the window, square
inline constexpr double VIEW_FIELD_OF_VIEW = 65.0; // vertical, degrees

// cot(fov / 2): the eye-space slope that reaches the window's edge, inverted.
inline double viewFocal() {
    return 1.0 / std::tan(VIEW_FIELD_OF_VIEW / 2.0 * std::numbers::pi / 180.0);
}

inline WindowPoint projectToWindow(EyePoint eye) {
    const double f = viewFocal();
    const double ndcX = f * eye.x / -eye.z;
    const double ndcY = f * eye.y / -eye.z;
    return {(ndcX + 1.0) / 2.0 * VIEW_SIZE, VIEW_SIZE - (ndcY + 1.0) / 2.0 * VIEW_SIZE};
}

// The eye-space point at depth z (z < 0) that projects onto a window point:
// the inverse of projectToWindow along the line of sight through that point.
inline EyePoint unprojectAtDepth(WindowPoint window, double z) {
    const double f = viewFocal();
    const double ndcX = window.x / VIEW_SIZE * 2.0 - 1.0;
    const double ndcY = (VIEW_SIZE - window.y) / VIEW_SIZE * 2.0 - 1.0;
    return {ndcX * -z / f, ndcY * -z / f, z};
}

// An affine map of eye space as the model-view matrix holds it: rows of a 3 x 4
// matrix, the last column the translation. Composed like GL's matrix calls:
// in a * b, b acts on the point first.
struct Transform {
    double m[3][4];
};

inline Transform translation(double x, double y, double z) {
    return {{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}}};
}

// glRotate's matrix: angleDeg degrees counter-clockwise about the axis (x, y, z)
// as seen looking from the axis's tip towards the origin.
inline Transform rotation(double angleDeg, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(angleDeg * std::numbers::pi / 180.0);
    const double s = std::sin(angleDeg * std::numbers::pi / 180.0);
    const double t = 1.0 - c;
    return {{{x * x * t + c, x * y * t - z * s, x * z * t + y * s, 0},
             {y * x * t + z * s, y * y * t + c, y * z * t - x * s, 0},
             {z * x * t - y * s, z * y * t + x * s, z * z * t + c, 0}}};
}

inline Transform operator*(const Transform& a, const Transform& b) {
    Transform r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = (j == 3 ? a.m[i][3] : 0.0);
            for (int k = 0; k < 3; ++k) {
                r.m[i][j] += a.m[i][k] * b.m[k][j];
            }
        }
    }
    return r;
}

inline EyePoint apply(const Transform& t, EyePoint p) {
    const double v[3] = {p.x, p.y, p.z};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = t.m[i][0] * v[0] + t.m[i][1] * v[1] + t.m[i][2] * v[2] + t.m[i][3];
    }
    return {out[0], out[1], out[2]};
}

} // namespace testsupport
