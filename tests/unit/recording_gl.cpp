// Recording definitions of the GLUT shape functions; linked instead of GLUT.
#include "recording_glut.h"

#include <GL/glut.h>

#include <sstream>

namespace recording {

std::vector<std::string>& calls() {
    static std::vector<std::string> made;
    return made;
}

namespace {
template <typename... Args> void record(const char* name, Args... args) {
    std::ostringstream call;
    call << name << '(';
    [[maybe_unused]] const char* separator = "";
    ((call << separator << args, separator = ", "), ...);
    call << ')';
    calls().push_back(call.str());
}
} // namespace

} // namespace recording

using recording::record;

void glutSolidCube(double size) {
    record("glutSolidCube", size);
}
void glutWireCube(double size) {
    record("glutWireCube", size);
}
void glutSolidSphere(double r, GLint slices, GLint stacks) {
    record("glutSolidSphere", r, slices, stacks);
}
void glutWireSphere(double r, GLint slices, GLint stacks) {
    record("glutWireSphere", r, slices, stacks);
}
void glutSolidCone(double base, double height, GLint slices, GLint stacks) {
    record("glutSolidCone", base, height, slices, stacks);
}
void glutWireCone(double base, double height, GLint slices, GLint stacks) {
    record("glutWireCone", base, height, slices, stacks);
}
void glutSolidTorus(double inner, double outer, GLint sides, GLint rings) {
    record("glutSolidTorus", inner, outer, sides, rings);
}
void glutWireTorus(double inner, double outer, GLint sides, GLint rings) {
    record("glutWireTorus", inner, outer, sides, rings);
}
void glutSolidDodecahedron() {
    record("glutSolidDodecahedron");
}
void glutWireDodecahedron() {
    record("glutWireDodecahedron");
}
void glutSolidOctahedron() {
    record("glutSolidOctahedron");
}
void glutWireOctahedron() {
    record("glutWireOctahedron");
}
void glutSolidTetrahedron() {
    record("glutSolidTetrahedron");
}
void glutWireTetrahedron() {
    record("glutWireTetrahedron");
}
void glutSolidIcosahedron() {
    record("glutSolidIcosahedron");
}
void glutWireIcosahedron() {
    record("glutWireIcosahedron");
}
void glutSolidTeapot(double size) {
    record("glutSolidTeapot", size);
}
void glutWireTeapot(double size) {
    record("glutWireTeapot", size);
}
