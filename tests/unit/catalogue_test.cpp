// The shape table: values, names and the exact GLUT call of each mode.
#include "recording_gl.h"
#include "render/shapes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Expected {
    std::int32_t value;
    const char* name;
    const char* solidCall;
    const char* wireCall;
};

// In menu order; the teapot alone has a smaller wireframe.
constexpr Expected EXPECTED[] = {
    {1001, "Cube", "glutSolidCube(2.5)", "glutWireCube(2.5)"},
    {1002, "Sphere", "glutSolidSphere(1.75, 50, 50)", "glutWireSphere(1.75, 50, 50)"},
    {1003, "Cone", "glutSolidCone(1.5, 2.25, 50, 30)", "glutWireCone(1.5, 2.25, 50, 30)"},
    {1004, "Torus", "glutSolidTorus(0.75, 1.25, 50, 50)", "glutWireTorus(0.75, 1.25, 50, 50)"},
    {1005, "Dodecahedron", "glutSolidDodecahedron()", "glutWireDodecahedron()"},
    {1006, "Octahedron", "glutSolidOctahedron()", "glutWireOctahedron()"},
    {1007, "Tetrahedron", "glutSolidTetrahedron()", "glutWireTetrahedron()"},
    {1008, "Icosahedron", "glutSolidIcosahedron()", "glutWireIcosahedron()"},
    {1009, "Teapot", "glutSolidTeapot(1.3)", "glutWireTeapot(1.2)"},
};

std::string onlyCall(void (*draw)()) {
    recording::calls().clear();
    draw();
    // This check does not stop the test, so the return below still has to handle an empty log.
    EXPECT_EQ(recording::calls().size(), 1U);
    return recording::calls().empty() ? "" : recording::calls().front();
}

TEST(ShapeCatalogue, RowsAreTheNineShapesInMenuOrderWithTheirExactCalls) {
    // Fatal on purpose: the loop indexes both tables with the same i and would read past the end
    // of a shorter EXPECTED.
    ASSERT_EQ(std::size(EXPECTED), SHAPE_CATALOGUE.size());
    for (std::size_t i = 0; i < SHAPE_CATALOGUE.size(); ++i) {
        const ShapeRow& row = SHAPE_CATALOGUE[i];
        SCOPED_TRACE(EXPECTED[i].name);
        EXPECT_EQ(row.value, EXPECTED[i].value);
        EXPECT_STREQ(row.name, EXPECTED[i].name);
        EXPECT_EQ(onlyCall(row.drawSolid), EXPECTED[i].solidCall);
        EXPECT_EQ(onlyCall(row.drawWire), EXPECTED[i].wireCall);
    }
}

} // namespace
