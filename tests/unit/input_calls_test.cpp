// What every menu value and key does, against the recording stand-in: the
// state it leaves and the GL calls it makes, from every kind of state; and the
// way out, through exit, so that the process's exit handlers run.
#include "input/input.h"
#include "recording_gl.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using recording::lines;
using Calls = std::vector<std::string>;

// The part of the state that the menus change.
struct MenuState {
    std::int32_t shapeId;
    bool solid;
    bool antialias;
};

std::string describe(const MenuState& s) {
    return std::to_string(s.shapeId) + (s.solid ? " solid" : " wire") +
           (s.antialias ? " smooth" : " plain");
}

// The start, and states that differ from it in shape, mode and smoothing, or in
// the shape and one of them: an entry whose effect is a change from there shows it.
constexpr MenuState START{SHAPE_CUBE, true, false};
constexpr MenuState WIRE_TORUS_SMOOTH{SHAPE_TORUS, false, true};
constexpr MenuState SOLID_TEAPOT_SMOOTH{SHAPE_TEAPOT, true, true};
constexpr MenuState WIRE_OCTAHEDRON_PLAIN{SHAPE_OCTAHEDRON, false, false};

const Calls SWITCH_ON{"glEnable(GL_LINE_SMOOTH)", "glEnable(GL_BLEND)"};
const Calls SWITCH_OFF{"glDisable(GL_LINE_SMOOTH)", "glDisable(GL_BLEND)"};

using RecordedInput = recording::Fresh;

struct MenuCase {
    const char* what;
    MenuState before;
    std::vector<int> values;
    Calls calls;
    MenuState after;
};

TEST_F(RecordedInput, EveryMenuValueFromEveryKindOfState) {
    const MenuCase cases[] = {
        {"a shape changes the shape only", START, {1001}, {}, START},
        {"", START, {1005}, {}, {SHAPE_DODECAHEDRON, true, false}},
        {"", START, {1009}, {}, {SHAPE_TEAPOT, true, false}},
        {"and keeps mode and smoothing",
         WIRE_TORUS_SMOOTH,
         {1002},
         {},
         {SHAPE_SPHERE, false, true}},
        {"", WIRE_TORUS_SMOOTH, {1004}, {}, WIRE_TORUS_SMOOTH},
        {"modes, also when already in force", START, {11}, {}, {SHAPE_CUBE, false, false}},
        {"", WIRE_TORUS_SMOOTH, {11}, {}, WIRE_TORUS_SMOOTH},
        {"", WIRE_TORUS_SMOOTH, {10}, {}, {SHAPE_TORUS, true, true}},
        {"", START, {10}, {}, START},
        {"the mode outlasts every shape change",
         START,
         {11, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009},
         {},
         {SHAPE_TEAPOT, false, false}},
        {"antialiasing on: smoothing and blending together",
         START,
         {12},
         SWITCH_ON,
         {SHAPE_CUBE, true, true}},
        {"antialiasing off", WIRE_TORUS_SMOOTH, {12}, SWITCH_OFF, {SHAPE_TORUS, false, false}},
        {"twice returns to the start",
         START,
         {12, 12},
         {"glEnable(GL_LINE_SMOOTH)", "glEnable(GL_BLEND)", "glDisable(GL_LINE_SMOOTH)",
          "glDisable(GL_BLEND)"},
         START},
        {"modes and shapes leave smoothing on",
         WIRE_TORUS_SMOOTH,
         {11, 10, 1004},
         {},
         {SHAPE_TORUS, true, true}},

        // Every shape from another shape, in each kind of state: the cube too,
        // which the start state already shows.
        {"each shape from another", WIRE_TORUS_SMOOTH, {1001}, {}, {SHAPE_CUBE, false, true}},
        {"", SOLID_TEAPOT_SMOOTH, {1001}, {}, {SHAPE_CUBE, true, true}},
        {"", WIRE_OCTAHEDRON_PLAIN, {1001}, {}, {SHAPE_CUBE, false, false}},
        {"", SOLID_TEAPOT_SMOOTH, {1002}, {}, {SHAPE_SPHERE, true, true}},
        {"", WIRE_TORUS_SMOOTH, {1003}, {}, {SHAPE_CONE, false, true}},
        {"", SOLID_TEAPOT_SMOOTH, {1004}, {}, {SHAPE_TORUS, true, true}},
        {"", WIRE_OCTAHEDRON_PLAIN, {1004}, {}, {SHAPE_TORUS, false, false}},
        {"", WIRE_OCTAHEDRON_PLAIN, {1005}, {}, {SHAPE_DODECAHEDRON, false, false}},
        {"", WIRE_TORUS_SMOOTH, {1006}, {}, {SHAPE_OCTAHEDRON, false, true}},
        {"", SOLID_TEAPOT_SMOOTH, {1007}, {}, {SHAPE_TETRAHEDRON, true, true}},
        {"", WIRE_OCTAHEDRON_PLAIN, {1008}, {}, {SHAPE_ICOSAHEDRON, false, false}},
        {"", WIRE_TORUS_SMOOTH, {1009}, {}, {SHAPE_TEAPOT, false, true}},
        {"", WIRE_OCTAHEDRON_PLAIN, {1009}, {}, {SHAPE_TEAPOT, false, false}},

        // Each mode from the other, away from the start's shape and smoothing.
        {"solid from wireframe", WIRE_OCTAHEDRON_PLAIN, {10}, {}, {SHAPE_OCTAHEDRON, true, false}},
        {"wireframe from solid", SOLID_TEAPOT_SMOOTH, {11}, {}, {SHAPE_TEAPOT, false, true}},

        // Antialiasing from either setting, once and twice.
        {"antialiasing on again",
         WIRE_OCTAHEDRON_PLAIN,
         {12},
         SWITCH_ON,
         {SHAPE_OCTAHEDRON, false, true}},
        {"", SOLID_TEAPOT_SMOOTH, {12}, SWITCH_OFF, {SHAPE_TEAPOT, true, false}},
        {"twice from on returns to on",
         WIRE_TORUS_SMOOTH,
         {12, 12},
         {"glDisable(GL_LINE_SMOOTH)", "glDisable(GL_BLEND)", "glEnable(GL_LINE_SMOOTH)",
          "glEnable(GL_BLEND)"},
         WIRE_TORUS_SMOOTH},

        // The start's values chosen again after others.
        {"the cube again after another shape", START, {1005, 1001}, {}, START},
        {"solid again after wireframe", START, {11, 10}, {}, START},
        {"everything back to the start",
         START,
         {1009, 11, 12, 1001, 10, 12},
         {"glEnable(GL_LINE_SMOOTH)", "glEnable(GL_BLEND)", "glDisable(GL_LINE_SMOOTH)",
          "glDisable(GL_BLEND)"},
         START},
    };
    for (const MenuCase& c : cases) {
        std::string values;
        for (int value : c.values) {
            values += " " + std::to_string(value);
        }
        SCOPED_TRACE(std::string(c.what) + ": " + describe(c.before) + ", values" + values);
        recording::reset();
        viewer = ViewerState{};
        viewer.shapeId = c.before.shapeId;
        viewer.solid = c.before.solid;
        viewer.antialias = c.before.antialias;
        for (int value : c.values) {
            onMenu(value);
        }
        EXPECT_EQ(lines(recording::calls()), lines(c.calls));
        EXPECT_EQ(describe({viewer.shapeId, viewer.solid, viewer.antialias}), describe(c.after));
        EXPECT_STREQ(viewer.shapeName, "Cube"); // the name follows at the next frame
    }
}

TEST_F(RecordedInput, ValuesOfNoEntryChangeNothingAndCallNothing) {
    for (int value : {0, 9, 13, 26, 28, 1000, 1010, -1, -12, -1001, INT_MAX, INT_MIN}) {
        for (const MenuState& before : {START, WIRE_TORUS_SMOOTH}) {
            SCOPED_TRACE(describe(before) + ", value " + std::to_string(value));
            recording::reset();
            viewer.shapeId = before.shapeId;
            viewer.solid = before.solid;
            viewer.antialias = before.antialias;
            onMenu(value);
            EXPECT_EQ(lines(recording::calls()), "");
            EXPECT_EQ(describe({viewer.shapeId, viewer.solid, viewer.antialias}), describe(before));
        }
    }
}

TEST_F(RecordedInput, KeysOtherThanEscapeAreIgnored) {
    for (const int key :
         std::initializer_list<int>{'q', 'Q', '\r', '\n', ' ', 'a', '0', 127, 26, 28, 155, 255}) {
        onKey(static_cast<unsigned char>(key), 0, 0); // would end the test binary if it quit
    }
    EXPECT_EQ(lines(recording::calls()), "");
    EXPECT_EQ(describe({viewer.shapeId, viewer.solid, viewer.antialias}), describe(START));
}

// Registered in the dying child only: it runs only if the process ends through exit.
void sayExitHandlersRan() {
    std::fputs("exit handlers ran\n", stderr);
}

using RecordedInputDeathTest = RecordedInput;

TEST_F(RecordedInputDeathTest, ExitEntryAndEscapeEndThroughExitWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Way {
        const char* what;
        void (*quit)();
    };
    const Way ways[] = {
        {"Exit (esc)", [] { onMenu(MENU_EXIT); }},
        {"Escape", [] { onKey(KEY_ESCAPE, 10, 10); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        EXPECT_EXIT(
            {
                std::atexit(sayExitHandlersRan);
                way.quit();
            },
            testing::ExitedWithCode(1), "^exit handlers ran\n$");
    }
}

} // namespace
