// The menu values of the nine shapes, which the state record keeps; without
// GL, so that the state header needs nothing from the drawing side.
#pragma once

#include <cstdint>

inline constexpr std::int32_t SHAPE_CUBE = 1001;
inline constexpr std::int32_t SHAPE_SPHERE = 1002;
inline constexpr std::int32_t SHAPE_CONE = 1003;
inline constexpr std::int32_t SHAPE_TORUS = 1004;
inline constexpr std::int32_t SHAPE_DODECAHEDRON = 1005;
inline constexpr std::int32_t SHAPE_OCTAHEDRON = 1006;
inline constexpr std::int32_t SHAPE_TETRAHEDRON = 1007;
inline constexpr std::int32_t SHAPE_ICOSAHEDRON = 1008;
inline constexpr std::int32_t SHAPE_TEAPOT = 1009;
