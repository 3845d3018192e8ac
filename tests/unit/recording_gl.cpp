// Recording definitions of every OpenGL, GLU and GLUT function the viewer
// calls; linked instead of the real libraries.
#include "recording_gl.h"

#include "anim/anim.h"
#include "input/input.h"
#include "render/render.h"
#include "state/viewer_state.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <utility>

namespace recording {

std::vector<std::string>& calls() {
    static std::vector<std::string> made;
    return made;
}

// Writable through the reference. glGetString and glutGet read it at the moment they are called,
// so a change affects later calls and not those already recorded.
Answers& answers() {
    static Answers given;
    return given;
}

Menus& menus() {
    static Menus held;
    return held;
}

// Contents are replaced in place, so references obtained from calls(), answers() or menus() stay
// valid, while references to single calls or menu entries do not.
void reset() {
    calls().clear();
    answers() = Answers{};
    menus() = Menus{};
}

// The handlers share the one global viewer, so it has to be put back along with the recording, or
// one test's rotation or counter would leak into the next.
void Fresh::SetUp() {
    reset();
    viewer = ViewerState{};
}
// Restores only the viewer, which helps later tests that do not use this fixture. The recorded
// calls stay until the next reset().
void Fresh::TearDown() {
    viewer = ViewerState{};
}

namespace {

// T must stay the caller's own type: 0.9F is written as "0.9", but widened to double first it
// would come out as "0.8999999761581421". The text does not depend on the locale.
template <typename T> std::string shortest(T value) {
    // The longest shortest-form double takes 24 characters, so 64 leave ample room and the
    // conversion cannot run out of space.
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    // to_chars writes no terminating zero, so the string is built from the range up to result.ptr.
    return {text.data(), result.ptr};
}

} // namespace

std::string number(float value) {
    return shortest(value);
}
std::string number(double value) {
    return shortest(value);
}

// Each line gets its newline, the last one too, and an empty list gives an empty string.
std::string lines(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list) {
        text += line;
        text += '\n';
    }
    return text;
}

namespace {

std::string buttonName(int button) {
    switch (button) {
    case GLUT_LEFT_BUTTON:
        return "GLUT_LEFT_BUTTON";
    case GLUT_MIDDLE_BUTTON:
        return "GLUT_MIDDLE_BUTTON";
    case GLUT_RIGHT_BUTTON:
        return "GLUT_RIGHT_BUTTON";
    default:
        // Any further button prints by its number, so button 3 gives "button 3".
        return "button " + std::to_string(button);
    }
}

// Appends one menu and, by recursion, its sub-menus. The first line is not indented because the
// caller has already written the start of it ("... opens " or " > "); depth indents only what
// follows. The caller owns shown and passes the same set on, so each menu's entries are printed
// once per tree.
void describeMenu(std::string& text, int id, int depth, std::set<int>& shown) {
    const std::string indent(2 * static_cast<std::size_t>(depth), ' ');
    // Guards the index below and also reports bad ids in the tree. Id 0 turns up when a button is
    // attached before any menu exists.
    if (id < 1 || id > static_cast<int>(menus().created.size())) {
        text += "menu " + std::to_string(id) + " (no such menu)\n";
        return;
    }
    const Menu& menu = menus().created[static_cast<std::size_t>(id) - 1];
    text += "menu " + std::to_string(id) + " (" + menu.handler + ")\n";
    // The id is entered before the entries are walked, so a menu that contains itself, directly or
    // through others, ends here instead of recursing for ever.
    if (!shown.insert(id).second) {
        text += indent + "  (shown above)\n";
        return;
    }
    for (const MenuEntry& entry : menu.entries) {
        text += indent + "  \"" + entry.label + "\"";
        // For a sub-menu, value is a menu id, and the recursive call finishes the line. At depth 0
        // an entry "Shapes" leading to menu 2 starts as two spaces and "Shapes" > menu 2, with the
        // entries of menu 2 indented by four.
        if (entry.subMenu) {
            text += " > ";
            describeMenu(text, entry.value, depth + 1, shown);
        } else {
            text += " = " + std::to_string(entry.value) + "\n";
        }
    }
}

} // namespace

std::string menuTree() {
    std::string text;
    std::set<int> shown;
    // The map is ordered by button number, so the output does not depend on the order in which
    // buttons were attached.
    for (const auto& [button, id] : menus().attached) {
        text += buttonName(button) + " opens ";
        describeMenu(text, id, 0, shown);
    }
    // shown now holds everything reachable from a button, and it grows during this loop. If
    // neither is attached and menu 2 has menu 1 as sub-menu, menu 1 is listed first in full, and
    // under menu 2 it appears as "(shown above)".
    for (int id = 1; id <= static_cast<int>(menus().created.size()); ++id) {
        if (!shown.contains(id)) {
            text += "unattached ";
            describeMenu(text, id, 0, shown);
        }
    }
    return text;
}

namespace {

// The names of the enumerants the viewer could plausibly pass; others print in hex.
#define NAMED(e)                                                                                   \
    { e, #e }
// Lookup is by value alone, so enumerants sharing a value print under the name listed here:
// GL_FALSE is 0 and would appear as GL_ZERO.
const std::map<GLenum, const char*>& glNames() {
    static const std::map<GLenum, const char*> names{
        NAMED(GL_DEPTH_TEST),
        NAMED(GL_LIGHTING),
        NAMED(GL_LIGHT0),
        NAMED(GL_LIGHT1),
        NAMED(GL_COLOR_MATERIAL),
        NAMED(GL_LINE_SMOOTH),
        NAMED(GL_POINT_SMOOTH),
        NAMED(GL_POLYGON_SMOOTH),
        NAMED(GL_BLEND),
        NAMED(GL_SRC_ALPHA),
        NAMED(GL_ONE_MINUS_SRC_ALPHA),
        NAMED(GL_ONE),
        NAMED(GL_ZERO),
        NAMED(GL_CULL_FACE),
        NAMED(GL_NORMALIZE),
        NAMED(GL_SMOOTH),
        NAMED(GL_FLAT),
        NAMED(GL_PERSPECTIVE_CORRECTION_HINT),
        NAMED(GL_LINE_SMOOTH_HINT),
        NAMED(GL_NICEST),
        NAMED(GL_FASTEST),
        NAMED(GL_DONT_CARE),
        NAMED(GL_AMBIENT),
        NAMED(GL_DIFFUSE),
        NAMED(GL_SPECULAR),
        NAMED(GL_POSITION),
        NAMED(GL_EMISSION),
        NAMED(GL_SHININESS),
        NAMED(GL_AMBIENT_AND_DIFFUSE),
        NAMED(GL_FRONT),
        NAMED(GL_BACK),
        NAMED(GL_FRONT_AND_BACK),
        NAMED(GL_MODELVIEW),
        NAMED(GL_PROJECTION),
        NAMED(GL_TEXTURE),
        NAMED(GL_VENDOR),
        NAMED(GL_RENDERER),
        NAMED(GL_VERSION),
        NAMED(GL_EXTENSIONS),
    };
    return names;
}
#undef NAMED

std::string hex(unsigned value) {
    std::array<char, 16> text{};
    // Pads to at least four digits and cuts nothing off: 255 gives "0x00FF", and a full 32-bit
    // value takes 11 characters with its terminator, which fits the buffer.
    std::snprintf(text.data(), text.size(), "0x%04X", value);
    return text.data();
}

std::string glName(GLenum value) {
    const auto found = glNames().find(value);
    return found != glNames().end() ? found->second : hex(value);
}

// Names come out in the order of the table, however the caller combined the bits, so equal masks
// give equal text.
std::string clearBits(GLbitfield mask) {
    std::string text;
    for (const auto& [bit, name] :
         {std::pair{GLbitfield{GL_COLOR_BUFFER_BIT}, "GL_COLOR_BUFFER_BIT"},
          std::pair{GLbitfield{GL_DEPTH_BUFFER_BIT}, "GL_DEPTH_BUFFER_BIT"},
          std::pair{GLbitfield{GL_STENCIL_BUFFER_BIT}, "GL_STENCIL_BUFFER_BIT"},
          std::pair{GLbitfield{GL_ACCUM_BUFFER_BIT}, "GL_ACCUM_BUFFER_BIT"}}) {
        if ((mask & bit) != 0) {
            text += (text.empty() ? "" : "|") + std::string(name);
            // Named bits are taken out so that only unnamed ones remain for the hex part.
            mask &= ~bit;
        }
    }
    // Colour plus bit 1 gives "GL_COLOR_BUFFER_BIT|0x0001". An empty mask has no names to show and
    // prints "0x0000" rather than nothing.
    if (mask != 0 || text.empty()) {
        text += (text.empty() ? "" : "|") + hex(mask);
    }
    return text;
}

// A null pointer prints without quotation marks, which keeps it apart from a string that reads
// "nullptr".
std::string quoted(const char* text) {
    return text == nullptr ? "nullptr" : "\"" + std::string(text) + "\"";
}

// Reads exactly count values, so count must not exceed the array behind the pointer; glLightfv and
// glMaterialfv take it from valueCount().
std::string floats(const GLfloat* values, std::size_t count) {
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i) {
        text += (i == 0 ? "" : ", ") + number(values[i]); // NOLINT: GL hands an array
    }
    return text + "}";
}

// How many values a light or material parameter takes.
std::size_t valueCount(GLenum pname) {
    // GL passes a bare pointer, and too large a count would read past the caller's array. Names
    // not listed therefore get the smallest count, 1, which suits scalars such as GL_SHININESS.
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
        return 4;
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES:
        return 3;
    default:
        return 1;
    }
}

// The program's handlers by name, anything else by "unknown handler".
std::string handler(void (*function)()) {
    // The overload is picked by the callback's signature and the name by comparing addresses. A
    // new handler needs a branch in the matching overload, or it is recorded as "unknown handler".
    if (function == drawScene) {
        return "drawScene";
    }
    if (function == advanceRotation) {
        return "advanceRotation";
    }
    return function == nullptr ? "nullptr" : "unknown handler";
}
// Timer and menu callbacks have the same signature, so both kinds are named here.
std::string handler(void (*function)(int)) {
    if (function == tickCounter) {
        return "tickCounter";
    }
    if (function == onMenu) {
        return "onMenu";
    }
    return function == nullptr ? "nullptr" : "unknown handler";
}
std::string handler(void (*function)(int, int)) {
    if (function == reshapeView) {
        return "reshapeView";
    }
    return function == nullptr ? "nullptr" : "unknown handler";
}
std::string handler(void (*function)(unsigned char, int, int)) {
    if (function == onKey) {
        return "onKey";
    }
    return function == nullptr ? "nullptr" : "unknown handler";
}

std::string font(void* font) {
    if (font == GLUT_STROKE_MONO_ROMAN) {
        return "GLUT_STROKE_MONO_ROMAN";
    }
    if (font == GLUT_STROKE_ROMAN) {
        return "GLUT_STROKE_ROMAN";
    }
    return "unknown font";
}

std::string character(int code) {
    // Printable characters appear in quotes and the rest as numbers, so the digit '7' and the code
    // 7 stay distinct. A newline prints as 10, a quote as 39 and a backslash as 92, which avoids
    // any need for escapes.
    if (code >= ' ' && code <= '~' && code != '\'' && code != '\\') {
        return std::string{'\'', static_cast<char>(code), '\''};
    }
    return std::to_string(code);
}

std::string arg(const std::string& text) {
    return text;
}
// Without this deletion a plain C string would convert to std::string and be recorded without its
// quotation marks; now it fails to compile.
std::string arg(const char* text) = delete; // strings are quoted() or named explicitly
std::string arg(int value) {
    return std::to_string(value);
}
// Needed beside the int overload: an unsigned argument converts equally well to int, float or
// double, and the call would be ambiguous.
std::string arg(unsigned value) {
    return std::to_string(value);
}
// Without it a float would be promoted to double and recorded with the extra digits of the wider
// type.
std::string arg(float value) {
    return number(value);
}
std::string arg(double value) {
    return number(value);
}

// Each argument is formatted by the arg() overload for its type, left to right, with a separator
// that is empty before the first. record("glTranslatef", 0.0F, 0.0F, -5.0F) stores
// "glTranslatef(0, 0, -5)".
template <typename... Args> void record(const char* name, Args... args) {
    std::string call = name;
    call += '(';
    // With no arguments the fold below expands to nothing and leaves this variable unused; the
    // call is then recorded as "glFlush()".
    [[maybe_unused]] const char* separator = "";
    ((call += separator + arg(args), separator = ", "), ...);
    call += ')';
    calls().push_back(call);
}

} // namespace

} // namespace recording

using recording::record;

// Fonts are addresses of these in freeglut; only their identity matters.
void* glutStrokeRoman = nullptr;
void* glutStrokeMonoRoman = nullptr;

// ---- OpenGL

void glClear(GLbitfield mask) {
    record("glClear", recording::clearBits(mask));
}
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    record("glClearColor", red, green, blue, alpha);
}
void glEnable(GLenum cap) {
    record("glEnable", recording::glName(cap));
}
void glDisable(GLenum cap) {
    record("glDisable", recording::glName(cap));
}
void glShadeModel(GLenum mode) {
    record("glShadeModel", recording::glName(mode));
}
void glHint(GLenum target, GLenum mode) {
    record("glHint", recording::glName(target), recording::glName(mode));
}
void glLightfv(GLenum light, GLenum pname, const GLfloat* params) {
    record("glLightfv", recording::glName(light), recording::glName(pname),
           recording::floats(params, recording::valueCount(pname)));
}
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
    record("glMaterialfv", recording::glName(face), recording::glName(pname),
           recording::floats(params, recording::valueCount(pname)));
}
void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
    record("glMaterialf", recording::glName(face), recording::glName(pname), param);
}
void glBlendFunc(GLenum sfactor, GLenum dfactor) {
    record("glBlendFunc", recording::glName(sfactor), recording::glName(dfactor));
}
void glLineWidth(GLfloat width) {
    record("glLineWidth", width);
}
void glColorMaterial(GLenum face, GLenum mode) {
    record("glColorMaterial", recording::glName(face), recording::glName(mode));
}
const GLubyte* glGetString(GLenum name) {
    record("glGetString", recording::glName(name));
    const recording::Answers& given = recording::answers();
    // Hands out the very pointer held in the answers, so a string set by a test must outlive its
    // use. Other names, GL_EXTENSIONS included, are recorded but answered with nullptr.
    const char* text = name == GL_VENDOR     ? given.vendor
                       : name == GL_RENDERER ? given.renderer
                       : name == GL_VERSION  ? given.version
                                             : nullptr;
    return reinterpret_cast<const GLubyte*>(text); // NOLINT: GL hands out bytes
}
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glViewport", x, y, width, height);
}
void glMatrixMode(GLenum mode) {
    record("glMatrixMode", recording::glName(mode));
}
void glLoadIdentity() {
    record("glLoadIdentity");
}
void glPushMatrix() {
    record("glPushMatrix");
}
void glPopMatrix() {
    record("glPopMatrix");
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    record("glTranslatef", x, y, z);
}
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    record("glRotatef", angle, x, y, z);
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    record("glScalef", x, y, z);
}
void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    record("glColor3f", red, green, blue);
}
void glFlush() {
    record("glFlush");
}

// ---- GLU

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    record("gluPerspective", fovy, aspect, zNear, zFar);
}

// ---- GLUT: window, handlers and main loop

void glutInit(int* argcp, char** argv) {
    std::string line = "{";
    // Both pointers are tested before *argcp is read; if either is null the list stays "{}".
    // Neither the count nor the arguments are changed.
    for (int i = 0; argcp != nullptr && argv != nullptr && i < *argcp; ++i) {
        line += (i == 0 ? "" : ", ") + recording::quoted(argv[i]); // NOLINT: C's argv
    }
    line += "}";
    record("glutInit", argcp == nullptr ? std::string{"nullptr"} : std::to_string(*argcp), line);
}
void glutInitDisplayMode(unsigned int displayMode) {
    // Flags are not spelled out but recorded as a decimal sum: GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH
    // gives 18.
    record("glutInitDisplayMode", displayMode);
}
void glutInitWindowSize(int width, int height) {
    record("glutInitWindowSize", width, height);
}
void glutInitWindowPosition(int x, int y) {
    record("glutInitWindowPosition", x, y);
}
int glutCreateWindow(const char* title) {
    record("glutCreateWindow", recording::quoted(title));
    return 1;
}
void glutDisplayFunc(void (*callback)()) {
    // Here and in the other registration functions the callback is only named, neither kept nor
    // called, so registering a handler does not run it.
    record("glutDisplayFunc", recording::handler(callback));
}
void glutIdleFunc(void (*callback)()) {
    record("glutIdleFunc", recording::handler(callback));
}
void glutReshapeFunc(void (*callback)(int, int)) {
    record("glutReshapeFunc", recording::handler(callback));
}
void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) {
    record("glutKeyboardFunc", recording::handler(callback));
}
void glutTimerFunc(unsigned int time, void (*callback)(int), int value) {
    // Nothing is scheduled, and the delay passes only in the record.
    record("glutTimerFunc", time, recording::handler(callback), value);
}
// freeglut's never returns; this one does, so that main can be run to its end.
void glutMainLoop() {
    record("glutMainLoop");
}
int glutGet(GLenum query) {
    record("glutGet",
           query == GLUT_ELAPSED_TIME ? std::string{"GLUT_ELAPSED_TIME"} : std::to_string(query));
    // The clock stands still until elapsedMs is changed, so repeated queries give the same time.
    // Any other query is recorded by number and answered with 0.
    return query == GLUT_ELAPSED_TIME ? recording::answers().elapsedMs : 0;
}
void glutPostRedisplay() {
    record("glutPostRedisplay");
}
void glutSwapBuffers() {
    record("glutSwapBuffers");
}

// ---- GLUT: menus

int glutCreateMenu(void (*callback)(int)) {
    recording::Menus& menus = recording::menus();
    menus.created.push_back({recording::handler(callback), {}});
    // Taken after the push, so the size is the new menu's id. The new menu becomes current, and
    // entries added next go to it.
    menus.current = static_cast<int>(menus.created.size());
    // Appended directly because record() has no place for a result; the first menu gives
    // "glutCreateMenu(onMenu) -> 1".
    recording::calls().push_back("glutCreateMenu(" + recording::handler(callback) + ") -> " +
                                 std::to_string(menus.current));
    return menus.current;
}
void glutSetMenu(int menu) {
    record("glutSetMenu", menu);
    // The id is stored unchecked. With one that does not exist, addEntry() drops entries and an
    // attached button shows "(no such menu)" in menuTree().
    recording::menus().current = menu;
}
namespace {
// Adds to the current menu, or does nothing if there is none; the call itself has been recorded by
// then either way. The label is copied, so the caller may reuse its buffer.
void addEntry(const char* label, int value, bool subMenu) {
    recording::Menus& menus = recording::menus();
    if (menus.current >= 1 && menus.current <= static_cast<int>(menus.created.size())) {
        menus.created[static_cast<std::size_t>(menus.current) - 1].entries.push_back(
            {label == nullptr ? "(null)" : label, value, subMenu});
    }
}
} // namespace
void glutAddMenuEntry(const char* label, int value) {
    record("glutAddMenuEntry", recording::quoted(label), value);
    addEntry(label, value, false);
}
void glutAddSubMenu(const char* label, int subMenu) {
    record("glutAddSubMenu", recording::quoted(label), subMenu);
    addEntry(label, subMenu, true);
}
void glutAttachMenu(int button) {
    record("glutAttachMenu", recording::buttonName(button));
    // Binds the menu that is current now, replacing an earlier one on the same button. Only the id
    // is kept, so entries added to that menu later still show in the tree.
    recording::menus().attached[button] = recording::menus().current;
}

// ---- GLUT: stroke font and shapes

void glutStrokeCharacter(void* font, int character) {
    // The parameters hide the helper functions of the same names, hence the recording::
    // qualification.
    record("glutStrokeCharacter", recording::font(font), recording::character(character));
}
void glutSolidCube(double size) {
    // Sizes arrive as double, so a float argument has already been widened by the call: 0.9F is
    // recorded as 0.8999999761581421, while 0.5F stays 0.5.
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
// This solid takes no size, so any scaling shows only as a separate glScalef entry.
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
