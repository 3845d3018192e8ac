// The nine shapes Quelvane can show, by menu value: their names and the GLUT
// calls that draw them. The shape menu and the frame both read this table.
#pragma once

#include "state/shape_values.h"
#include "state/viewer_state.h"

#include <GL/glut.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

struct ShapeRow {
    std::int32_t value; // the shape's menu value, also kept in ViewerState::shapeId
    const char* name;   // menu label and the overlay's middle line
    void (*drawSolid)();
    void (*drawWire)();
};

// One row a shape, its columns as ShapeRow names them, read across as a table.
// NOLINTBEGIN(modernize-use-designated-initializers): the columns are named once, above.
// clang-format off
inline constexpr std::array<ShapeRow, 9> SHAPE_CATALOGUE{{
    {SHAPE_CUBE,         "Cube",         [] { glutSolidCube(2.5); },                 [] { glutWireCube(2.5); }},
    {SHAPE_SPHERE,       "Sphere",       [] { glutSolidSphere(1.75, 50, 50); },      [] { glutWireSphere(1.75, 50, 50); }},
    {SHAPE_CONE,         "Cone",         [] { glutSolidCone(1.5, 2.25, 50, 30); },   [] { glutWireCone(1.5, 2.25, 50, 30); }},
    {SHAPE_TORUS,        "Torus",        [] { glutSolidTorus(0.75, 1.25, 50, 50); }, [] { glutWireTorus(0.75, 1.25, 50, 50); }},
    {SHAPE_DODECAHEDRON, "Dodecahedron", [] { glutSolidDodecahedron(); },            [] { glutWireDodecahedron(); }},
    {SHAPE_OCTAHEDRON,   "Octahedron",   [] { glutSolidOctahedron(); },              [] { glutWireOctahedron(); }},
    {SHAPE_TETRAHEDRON,  "Tetrahedron",  [] { glutSolidTetrahedron(); },             [] { glutWireTetrahedron(); }},
    {SHAPE_ICOSAHEDRON,  "Icosahedron",  [] { glutSolidIcosahedron(); },             [] { glutWireIcosahedron(); }},
    // The one shape whose wireframe is drawn smaller than its solid form.
    {SHAPE_TEAPOT,       "Teapot",       [] { glutSolidTeapot(1.3); },               [] { glutWireTeapot(1.2); }},
}};
// clang-format on
// NOLINTEND(modernize-use-designated-initializers)
static_assert(SHAPE_CATALOGUE.size() == SHAPE_TEAPOT - SHAPE_CUBE + 1,
              "one catalogue row for every shape value");

// The row for a shape value, or nullptr for a value that names no shape.
constexpr const ShapeRow* findShape(std::int32_t value) {
    for (const ShapeRow& row : SHAPE_CATALOGUE) {
        if (row.value == value) {
            return &row;
        }
    }
    return nullptr;
}

// Rows in menu order with consecutive values: the values from SHAPE_CUBE to
// SHAPE_TEAPOT, the range the menu handler takes for shapes, are exactly the
// catalogue's, and each finds its own row; the values just outside and the
// extremes find none.
static_assert(std::ranges::all_of(SHAPE_CATALOGUE,
                                  [](const ShapeRow& row) {
                                      return row.value ==
                                                 SHAPE_CUBE + (&row - SHAPE_CATALOGUE.data()) &&
                                             findShape(row.value) == &row;
                                  }),
              "each shape value finds its own row");
static_assert(std::ranges::none_of(std::array{SHAPE_CUBE - 1, SHAPE_TEAPOT + 1, 0, -SHAPE_CUBE,
                                              std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()},
                                   [](std::int32_t value) { return findShape(value) != nullptr; }),
              "a value of no shape finds no row");

// The overlay copies a name into the state's buffer, which must hold the longest
// one whole; and the state starts with the name of the shape it starts with.
static_assert(std::ranges::all_of(SHAPE_CATALOGUE,
                                  [](const ShapeRow& row) {
                                      return std::string_view{row.name}.size() < SHAPE_NAME_SIZE;
                                  }),
              "every shape name fits the state's name buffer with its terminator");
// (A start value of no shape would not even compile: nullptr cannot be read.)
static_assert(std::string_view{findShape(ViewerState{}.shapeId)->name} ==
                  std::string_view{ViewerState{}.shapeName},
              "the start name is the start shape's name");
