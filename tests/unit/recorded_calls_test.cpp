// The viewer's exact OpenGL, GLU and GLUT calls, made against the recording
// stand-in: start-up from main to the main loop, the menu tree on the right
// button, the antialiasing switch, the timer's re-arming and a whole frame.
// The expected calls are the viewer's design written out, not its output.
#include "anim/anim.h"
#include "app/viewer_state.h"
#include "input/input.h"
#include "recording_gl.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The program's own main, renamed when compiled into this test.
int quelvaneMain(int argc, char** argv);

namespace {

using recording::lines;
using Calls = std::vector<std::string>;

class Recorded : public testing::Test {
  protected:
    void SetUp() override {
        recording::reset();
        viewer = ViewerState{};
    }
    void TearDown() override { viewer = ViewerState{}; }
};

// buildMenus, call by call: three menus created, then filled mode, shape, main.
const Calls BUILD_MENUS{
    "glutCreateMenu(onMenu) -> 1",
    "glutCreateMenu(onMenu) -> 2",
    "glutCreateMenu(onMenu) -> 3",
    "glutSetMenu(3)",
    "glutAddMenuEntry(\"Solid\", 10)",
    "glutAddMenuEntry(\"Wireframe\", 11)",
    "glutSetMenu(2)",
    "glutAddMenuEntry(\"Cube\", 1001)",
    "glutAddMenuEntry(\"Sphere\", 1002)",
    "glutAddMenuEntry(\"Cone\", 1003)",
    "glutAddMenuEntry(\"Torus\", 1004)",
    "glutAddMenuEntry(\"Dodecahedron\", 1005)",
    "glutAddMenuEntry(\"Octahedron\", 1006)",
    "glutAddMenuEntry(\"Tetrahedron\", 1007)",
    "glutAddMenuEntry(\"Icosahedron\", 1008)",
    "glutAddMenuEntry(\"Teapot\", 1009)",
    "glutSetMenu(1)",
    "glutAddSubMenu(\"Mode\", 3)",
    "glutAddSubMenu(\"Geometric Object\", 2)",
    "glutAddMenuEntry(\"Antialiasing on/off\", 12)",
    "glutAddMenuEntry(\"Exit (esc)\", 27)",
    "glutAttachMenu(GLUT_RIGHT_BUTTON)",
};

TEST_F(Recorded, MainOpensTheWindowSetsTheFixedStateWiresHandlersAndMenusThenLoops) {
    recording::answers() = {1234, "Vendor V", "Renderer R", "Version 2.1 R"};
    char program[] = "quelvane";
    char option[] = "-sync";
    char* argv[] = {program, option, nullptr};

    testing::internal::CaptureStdout();
    const int status = quelvaneMain(2, argv);
    const std::string console = testing::internal::GetCapturedStdout();

    Calls expected{
        "glutInit(2, {\"quelvane\", \"-sync\"})", // the whole command line
        "glutInitDisplayMode(18)",                // GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH
        "glutInitWindowSize(350, 350)", "glutInitWindowPosition(100, 100)",
        "glutCreateWindow(\"Quelvane (Brastel Ondrel)\")",
        // The report asks for the three strings in the order it prints them.
        "glGetString(GL_VENDOR)", "glGetString(GL_RENDERER)", "glGetString(GL_VERSION)",
        "glutGet(GLUT_ELAPSED_TIME)", "glClearColor(0, 0, 0, 0)", "glEnable(GL_DEPTH_TEST)",
        "glShadeModel(GL_SMOOTH)", "glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST)",
        "glEnable(GL_LIGHTING)", "glEnable(GL_LIGHT0)",
        "glLightfv(GL_LIGHT0, GL_DIFFUSE, {1, 1, 1, 1})",
        "glLightfv(GL_LIGHT0, GL_SPECULAR, {1, 1, 1, 1})",
        "glLightfv(GL_LIGHT0, GL_POSITION, {0.5, 2, -0.8, 1})",
        "glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, {0.5, 0.5, 0.5, 1})",
        "glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50)", "glEnable(GL_COLOR_MATERIAL)",
        "glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE)", "glutDisplayFunc(drawScene)",
        "glutIdleFunc(advanceRotation)", "glutReshapeFunc(reshapeView)", "glutKeyboardFunc(onKey)",
        "glutTimerFunc(100, tickCounter, 100)", // first tick 100 ms later
    };
    expected.insert(expected.end(), BUILD_MENUS.begin(), BUILD_MENUS.end());
    expected.push_back("glutMainLoop()");

    EXPECT_EQ(lines(recording::calls()), lines(expected));
    EXPECT_EQ(status, 0); // only if the main loop ever returns
    EXPECT_EQ(console, "Vendor V\nRenderer R\nVersion 2.1 R\n\nTouches :\n\tESC - Quitter\n");
    EXPECT_EQ(viewer.lastElapsedMs, 1234); // the first rotation step measures from here
}

TEST_F(Recorded, MenuTreeOnTheRightButton) {
    buildMenus();
    EXPECT_EQ(recording::menuTree(), "GLUT_RIGHT_BUTTON opens menu 1 (onMenu)\n"
                                     "  \"Mode\" > menu 3 (onMenu)\n"
                                     "    \"Solid\" = 10\n"
                                     "    \"Wireframe\" = 11\n"
                                     "  \"Geometric Object\" > menu 2 (onMenu)\n"
                                     "    \"Cube\" = 1001\n"
                                     "    \"Sphere\" = 1002\n"
                                     "    \"Cone\" = 1003\n"
                                     "    \"Torus\" = 1004\n"
                                     "    \"Dodecahedron\" = 1005\n"
                                     "    \"Octahedron\" = 1006\n"
                                     "    \"Tetrahedron\" = 1007\n"
                                     "    \"Icosahedron\" = 1008\n"
                                     "    \"Teapot\" = 1009\n"
                                     "  \"Antialiasing on/off\" = 12\n"
                                     "  \"Exit (esc)\" = 27\n");
}

TEST_F(Recorded, OnlyTheAntialiasingEntrySwitchesSmoothingAndBlendingTogether) {
    struct Case {
        const char* what;
        bool before;
        std::vector<int> values;
        Calls calls;
        bool after;
    };
    const Case cases[] = {
        {"on", false, {12}, {"glEnable(GL_LINE_SMOOTH)", "glEnable(GL_BLEND)"}, true},
        {"off", true, {12}, {"glDisable(GL_LINE_SMOOTH)", "glDisable(GL_BLEND)"}, false},
        {"twice returns to the start",
         false,
         {12, 12},
         {"glEnable(GL_LINE_SMOOTH)", "glEnable(GL_BLEND)", "glDisable(GL_LINE_SMOOTH)",
          "glDisable(GL_BLEND)"},
         false},
        {"modes and shapes call no GL", false, {10, 11, 1001, 1009}, {}, false},
        {"and leave smoothing on", true, {11, 10, 1004}, {}, true},
        {"values of no entry do nothing", false, {0, 9, 13, 26, 28, 1000, 1010, -12}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recording::reset();
        viewer.antialias = c.before;
        for (int value : c.values) {
            onMenu(value);
        }
        EXPECT_EQ(lines(recording::calls()), lines(c.calls));
        EXPECT_EQ(viewer.antialias, c.after);
    }
}

TEST_F(Recorded, TheTickReArmsTheSameTimerAndTheRotationStepAsksForAFrame) {
    recording::answers().elapsedMs = 1035;
    viewer.lastElapsedMs = 1000;
    advanceRotation();
    EXPECT_EQ(lines(recording::calls()),
              lines({"glutGet(GLUT_ELAPSED_TIME)", "glutPostRedisplay()"}));
    EXPECT_EQ(viewer.lastElapsedMs, 1035);

    recording::reset();
    tickCounter(100);
    EXPECT_EQ(lines(recording::calls()), lines({"glutTimerFunc(100, tickCounter, 100)"}));
    EXPECT_STREQ(viewer.counterText, "0.1");
}

// One overlay line: its own translation and scale, then the text character by character.
Calls overlayLine(const char* y, const std::string& text) {
    Calls calls{"glPushMatrix()", "glTranslatef(1.5, " + std::string(y) + ", 0)",
                "glScalef(0.0015, 0.0015, 1)"};
    for (char c : text) {
        calls.push_back(std::string("glutStrokeCharacter(GLUT_STROKE_MONO_ROMAN, '") + c + "')");
    }
    calls.push_back("glPopMatrix()");
    return calls;
}

struct FrameCase {
    const char* what;
    float angleX, angleY, angleZ;
    std::int32_t shapeId;
    bool solid;
    const char* shapeNameBefore;
    const char* counterText;
    const char* shapeCall; // nullptr: no shape drawn
    const char* shapeNameAfter;
};

Calls frameCalls(const FrameCase& c) {
    using recording::number;
    Calls calls{
        "glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT)",
        "glLoadIdentity()",
        "glTranslatef(-0.5, 0.5, -5)",
        "glColor3f(0.9, 0.3, 0)",
        "glPushMatrix()",
        "glRotatef(" + number(c.angleX) + ", 1, 0, 0)",
        "glRotatef(" + number(c.angleY) + ", 0, 1, 0)",
        "glRotatef(" + number(c.angleZ) + ", 0, 0, 1)",
    };
    if (c.shapeCall != nullptr) {
        calls.emplace_back(c.shapeCall);
    }
    calls.insert(calls.end(),
                 {"glPopMatrix()", "glDisable(GL_LIGHTING)", "glColor3f(0.7, 0.7, 0.8)"});
    for (const Calls& line :
         {overlayLine("-3.1", c.counterText), overlayLine("-2.9", c.shapeNameAfter),
          overlayLine("-2.7", c.solid ? "Solid" : "Wireframe")}) {
        calls.insert(calls.end(), line.begin(), line.end());
    }
    calls.insert(calls.end(), {"glEnable(GL_LIGHTING)", "glFlush()", "glutSwapBuffers()"});
    return calls;
}

TEST_F(Recorded, AFrameTurnsXThenYThenZDrawsTheShapeThenTheUnlitOverlayAndSwaps) {
    // Distinct angles, so a swapped order or axis shows as a different call.
    const FrameCase cases[] = {
        {"solid cube", 10.5F, 20.25F, 30.75F, SHAPE_CUBE, true, "Cube", "12.3",
         "glutSolidCube(2.5)", "Cube"},
        {"wireframe teapot chosen since the last frame", 200.0F, 0.5F, 359.75F, SHAPE_TEAPOT, false,
         "Cube", "3600.1", "glutWireTeapot(1.2)", "Teapot"},
        {"a value of no shape draws only the overlay", 1.0F, 2.0F, 3.0F, 1010, true, "Torus", "0",
         nullptr, "Torus"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        recording::reset();
        viewer = ViewerState{};
        viewer.angleX = c.angleX;
        viewer.angleY = c.angleY;
        viewer.angleZ = c.angleZ;
        viewer.shapeId = c.shapeId;
        viewer.solid = c.solid;
        std::snprintf(viewer.shapeName, sizeof viewer.shapeName, "%s", c.shapeNameBefore);
        std::snprintf(viewer.counterText, sizeof viewer.counterText, "%s", c.counterText);
        drawScene();
        EXPECT_EQ(lines(recording::calls()), lines(frameCalls(c)));
        EXPECT_STREQ(viewer.shapeName, c.shapeNameAfter);
    }
}

} // namespace
