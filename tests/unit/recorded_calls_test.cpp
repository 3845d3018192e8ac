// The viewer's exact OpenGL, GLU and GLUT calls, made against the recording
// stand-in: start-up from main to the main loop, the console report of a driver
// that gives no string, the menu tree on the right button, the projection for
// every kind of window size, the timer's re-arming across the counter's restart
// and whole frames. The expected calls are the viewer's design written out, not
// its output.
#include "anim/anim.h"
#include "app/startup.h"
#include "input/input.h"
#include "menu_tree.h"
#include "recording_gl.h"
#include "render/render.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The program's own main, renamed when compiled into this test.
int quelvaneMain(int argc, char** argv);

namespace {

using recording::lines;
using Calls = std::vector<std::string>;

using Recorded = recording::Fresh;

std::string entryCall(const menutree::Entry& entry) {
    return "glutAddMenuEntry(\"" + std::string(entry.label) + "\", " + std::to_string(entry.value) +
           ")";
}

// buildMenus, call by call: three menus created (main 1, shapes 2, modes 3),
// then filled modes, shapes, main, and the main one attached.
Calls buildMenusCalls() {
    using namespace menutree;
    static_assert(MAIN[0].value == SUB_MENU && MAIN[1].value == SUB_MENU);
    Calls calls{"glutCreateMenu(onMenu) -> 1", "glutCreateMenu(onMenu) -> 2",
                "glutCreateMenu(onMenu) -> 3", "glutSetMenu(3)"};
    for (const Entry& entry : MODE) {
        calls.push_back(entryCall(entry));
    }
    calls.emplace_back("glutSetMenu(2)");
    for (const Entry& entry : SHAPES) {
        calls.push_back(entryCall(entry));
    }
    calls.insert(calls.end(),
                 {"glutSetMenu(1)", "glutAddSubMenu(\"" + std::string(MAIN[0].label) + "\", 3)",
                  "glutAddSubMenu(\"" + std::string(MAIN[1].label) + "\", 2)", entryCall(MAIN[2]),
                  entryCall(MAIN[3]), "glutAttachMenu(GLUT_RIGHT_BUTTON)"});
    return calls;
}

TEST_F(Recorded, MainOpensTheWindowSetsTheFixedStateWiresHandlersAndMenusThenLoops) {
    recording::answers() = {1234, "Vendor V", "Renderer R", "Version 2.1 R"};
    char program[] = "quelvane";
    char option[] = "-sync";
    char* argv[] = {program, option, nullptr};

    testing::internal::CaptureStdout(); // the report's lines are checked where the driver is real
    const int status = quelvaneMain(2, argv);
    testing::internal::GetCapturedStdout();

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
    const Calls menus = buildMenusCalls();
    expected.insert(expected.end(), menus.begin(), menus.end());
    expected.push_back("glutMainLoop()");

    EXPECT_EQ(lines(recording::calls()), lines(expected));
    EXPECT_EQ(status, 0);                  // only if the main loop ever returns
    EXPECT_EQ(viewer.lastElapsedMs, 1234); // the first rotation step measures from here
}

TEST_F(Recorded, MenuTreeOnTheRightButton) {
    buildMenus();
    using namespace menutree;
    const auto entries = [](const auto& menu, std::size_t from, const std::string& indent) {
        std::string text;
        for (std::size_t i = from; i < menu.size(); ++i) {
            text += indent + "\"" + menu[i].label + "\" = " + std::to_string(menu[i].value) + "\n";
        }
        return text;
    };
    std::string expected = "GLUT_RIGHT_BUTTON opens menu 1 (onMenu)\n";
    expected += "  \"" + std::string(MAIN[0].label) + "\" > menu 3 (onMenu)\n";
    expected += entries(MODE, 0, "    ");
    expected += "  \"" + std::string(MAIN[1].label) + "\" > menu 2 (onMenu)\n";
    expected += entries(SHAPES, 0, "    ");
    expected += entries(MAIN, 2, "  "); // the two plain entries after the sub-menus
    EXPECT_EQ(recording::menuTree(), expected);
}

// A driver may answer a string query with nothing; the report then says so.
TEST_F(Recorded, TheReportPrintsAStringTheDriverDoesNotGiveAsNull) {
    struct Case {
        const char *vendor, *renderer, *version, *console;
    };
    const Case cases[] = {
        {nullptr, "Renderer R", "Version 2.1 R",
         "(null)\nRenderer R\nVersion 2.1 R\n\nTouches :\n\tESC - Quitter\n"},
        {"Vendor V", nullptr, nullptr, "Vendor V\n(null)\n(null)\n\nTouches :\n\tESC - Quitter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console);
        recording::reset();
        recording::answers().vendor = c.vendor;
        recording::answers().renderer = c.renderer;
        recording::answers().version = c.version;
        testing::internal::CaptureStdout();
        initGraphics();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    }
}

TEST_F(Recorded, TheProjectionFollowsEveryWindowSizeAndAZeroHeightCountsAsOne) {
    struct Case {
        int width, height;
        const char *viewport, *perspective;
    };
    const Case cases[] = {
        {350, 350, "glViewport(0, 0, 350, 350)", "gluPerspective(65, 1, 1, 20)"},
        {640, 480, "glViewport(0, 0, 640, 480)", "gluPerspective(65, 1.3333333333333333, 1, 20)"},
        {350, 0, "glViewport(0, 0, 350, 1)", "gluPerspective(65, 350, 1, 20)"},
        {0, 350, "glViewport(0, 0, 0, 350)", "gluPerspective(65, 0, 1, 20)"}, // width as it comes
        {0, 0, "glViewport(0, 0, 0, 1)", "gluPerspective(65, 0, 1, 20)"},
        {1, 1000, "glViewport(0, 0, 1, 1000)", "gluPerspective(65, 0.001, 1, 20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        recording::reset();
        reshapeView(c.width, c.height);
        EXPECT_EQ(lines(recording::calls()),
                  lines({c.viewport, "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                         c.perspective, "glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()"}));
    }
}

TEST_F(Recorded, TheRotationStepReadsTheClockOnceAndAsksForAFrame) {
    recording::answers().elapsedMs = 1035;
    viewer.lastElapsedMs = 1000;
    advanceRotation();
    EXPECT_EQ(lines(recording::calls()),
              lines({"glutGet(GLUT_ELAPSED_TIME)", "glutPostRedisplay()"}));
    EXPECT_EQ(viewer.lastElapsedMs, 1035);
}

// An hour is 36,000 ticks: the 36,001st still shows its tenth above 3600, and
// the counter starts again from 0 with the next.
TEST_F(Recorded, EachTickReArmsTheTimerAndTheOverlaysCounterRestartsAfterAnHour) {
    struct Seen {
        long tick;
        const char* text;
    };
    const Seen seen[] = {
        {1, "0.1"},      {10, "1"},         {11, "1.1"},    {35999, "3599.9"},
        {36000, "3600"}, {36001, "3600.1"}, {36002, "0.1"}, {36011, "1"},
        {72001, "3600"}, {72002, "3600.1"}, {72003, "0.1"},
    };
    const Calls reArm{"glutTimerFunc(100, tickCounter, 100)"};
    long tick = 0;
    for (const Seen& s : seen) {
        while (tick < s.tick) {
            recording::calls().clear();
            tickCounter(COUNTER_TIMER_VALUE);
            ++tick;
            ASSERT_EQ(recording::calls(), reArm) << "tick " << tick;
        }
        EXPECT_STREQ(viewer.counterText, s.text) << "tick " << tick;
    }
}

constexpr const char* PUSH = "glPushMatrix()";
constexpr const char* POP = "glPopMatrix()";
constexpr const char* FONT_SCALE = "glScalef(0.0015, 0.0015, 1)";
// One character of the overlay's stroke font.
std::string stroke(char c) {
    return std::string("glutStrokeCharacter(GLUT_STROKE_MONO_ROMAN, '") + c + "')";
}

struct FrameCase {
    const char* what;
    float angleX, angleY, angleZ;
    std::int32_t shapeId;
    bool solid;
    const char* shapeNameBefore;
    const char* counterText;
    Calls calls;
    const char* shapeNameAfter;
};

TEST_F(Recorded, AFrameTurnsXThenYThenZDrawsTheShapeThenTheUnlitOverlayAndSwaps) {
    // Distinct angles, so a swapped order or axis shows as a different call.
    // Laid out by hand, a line of the table for each part of the frame.
    // clang-format off
    const FrameCase cases[] = {
        {"solid cube", 10.5F, 20.25F, 30.75F, SHAPE_CUBE, true, "Cube", "12.3",
         {"glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT)", "glLoadIdentity()",
          "glTranslatef(-0.5, 0.5, -5)", "glColor3f(0.9, 0.3, 0)",
          PUSH, "glRotatef(10.5, 1, 0, 0)", "glRotatef(20.25, 0, 1, 0)", "glRotatef(30.75, 0, 0, 1)",
          "glutSolidCube(2.5)", POP,
          "glDisable(GL_LIGHTING)", "glColor3f(0.7, 0.7, 0.8)",
          PUSH, "glTranslatef(1.5, -3.1, 0)", FONT_SCALE, // bottom line: the counter
          stroke('1'), stroke('2'), stroke('.'), stroke('3'), POP,
          PUSH, "glTranslatef(1.5, -2.9, 0)", FONT_SCALE, // middle line: the shape's name
          stroke('C'), stroke('u'), stroke('b'), stroke('e'), POP,
          PUSH, "glTranslatef(1.5, -2.7, 0)", FONT_SCALE, // top line: the mode
          stroke('S'), stroke('o'), stroke('l'), stroke('i'), stroke('d'), POP,
          "glEnable(GL_LIGHTING)", "glFlush()", "glutSwapBuffers()"},
         "Cube"},
        {"wireframe teapot chosen since the last frame", 200.0F, 0.5F, 359.75F, SHAPE_TEAPOT, false,
         "Cube", "3600.1",
         {"glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT)", "glLoadIdentity()",
          "glTranslatef(-0.5, 0.5, -5)", "glColor3f(0.9, 0.3, 0)",
          PUSH, "glRotatef(200, 1, 0, 0)", "glRotatef(0.5, 0, 1, 0)", "glRotatef(359.75, 0, 0, 1)",
          "glutWireTeapot(1.2)", POP,
          "glDisable(GL_LIGHTING)", "glColor3f(0.7, 0.7, 0.8)",
          PUSH, "glTranslatef(1.5, -3.1, 0)", FONT_SCALE,
          stroke('3'), stroke('6'), stroke('0'), stroke('0'), stroke('.'), stroke('1'), POP,
          PUSH, "glTranslatef(1.5, -2.9, 0)", FONT_SCALE,
          stroke('T'), stroke('e'), stroke('a'), stroke('p'), stroke('o'), stroke('t'), POP,
          PUSH, "glTranslatef(1.5, -2.7, 0)", FONT_SCALE,
          stroke('W'), stroke('i'), stroke('r'), stroke('e'), stroke('f'), stroke('r'), stroke('a'),
          stroke('m'), stroke('e'), POP,
          "glEnable(GL_LIGHTING)", "glFlush()", "glutSwapBuffers()"},
         "Teapot"},
        {"a value of no shape draws only the overlay", 1.0F, 2.0F, 3.0F, 1010, true, "Torus", "0",
         {"glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT)", "glLoadIdentity()",
          "glTranslatef(-0.5, 0.5, -5)", "glColor3f(0.9, 0.3, 0)",
          PUSH, "glRotatef(1, 1, 0, 0)", "glRotatef(2, 0, 1, 0)", "glRotatef(3, 0, 0, 1)",
          POP,
          "glDisable(GL_LIGHTING)", "glColor3f(0.7, 0.7, 0.8)",
          PUSH, "glTranslatef(1.5, -3.1, 0)", FONT_SCALE,
          stroke('0'), POP,
          PUSH, "glTranslatef(1.5, -2.9, 0)", FONT_SCALE,
          stroke('T'), stroke('o'), stroke('r'), stroke('u'), stroke('s'), POP,
          PUSH, "glTranslatef(1.5, -2.7, 0)", FONT_SCALE,
          stroke('S'), stroke('o'), stroke('l'), stroke('i'), stroke('d'), POP,
          "glEnable(GL_LIGHTING)", "glFlush()", "glutSwapBuffers()"},
         "Torus"},
    };
    // clang-format on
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
        EXPECT_EQ(lines(recording::calls()), lines(c.calls));
        EXPECT_STREQ(viewer.shapeName, c.shapeNameAfter);
    }
}

} // namespace
