// What every menu value does to the state, as one decision table.
#include "input/input.h"
#include "render/shapes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Tests the menu's decision as a function of the state before and the chosen value, with no GL
// call and no global viewer state. The result holds the new state, the direction in which line
// smoothing is to be switched, and whether to quit; the tables check all three for each row. The
// later tests feed one decision's state into the next to show what lasts over several choices.
bool operator==(const MenuState& a, const MenuState& b) {
    return a.shapeId == b.shapeId && a.solid == b.solid && a.antialias == b.antialias;
}

// START reads "1001 solid plain".
std::string describe(const MenuState& s) {
    return std::to_string(s.shapeId) + (s.solid ? " solid" : " wire") +
           (s.antialias ? " smooth" : " plain");
}

constexpr MenuState START{SHAPE_CUBE, true, false};
// Differs from START in all three fields, so a decision that resets a field to its start value
// shows up.
constexpr MenuState WIRE_TORUS_SMOOTH{SHAPE_TORUS, false, true};

// The smoothing field is the change asked for, not the setting: it stays Unchanged for a shape
// chosen while antialiasing is on.
struct Case {
    MenuState before;
    int value;
    MenuState after;
    LineSmoothing smoothing;
    bool quit;
};

TEST(MenuDecision, EveryValueFromEveryKindOfState) {
    const Case cases[] = {
        // Shapes change the shape only, and keep the mode.
        {START, 1001, START, LineSmoothing::Unchanged, false},
        {START, 1005, {SHAPE_DODECAHEDRON, true, false}, LineSmoothing::Unchanged, false},
        {START, 1009, {SHAPE_TEAPOT, true, false}, LineSmoothing::Unchanged, false},
        {WIRE_TORUS_SMOOTH, 1002, {SHAPE_SPHERE, false, true}, LineSmoothing::Unchanged, false},
        {WIRE_TORUS_SMOOTH, 1004, WIRE_TORUS_SMOOTH, LineSmoothing::Unchanged, false},
        // Modes, the same again when already in force.
        {START, 11, {SHAPE_CUBE, false, false}, LineSmoothing::Unchanged, false},
        {WIRE_TORUS_SMOOTH, 11, WIRE_TORUS_SMOOTH, LineSmoothing::Unchanged, false},
        {WIRE_TORUS_SMOOTH, 10, {SHAPE_TORUS, true, true}, LineSmoothing::Unchanged, false},
        {START, 10, START, LineSmoothing::Unchanged, false},
        // Antialiasing flips, and says which way the GL switches go.
        {START, 12, {SHAPE_CUBE, true, true}, LineSmoothing::SwitchOn, false},
        {WIRE_TORUS_SMOOTH, 12, {SHAPE_TORUS, false, false}, LineSmoothing::SwitchOff, false},
        // Exit changes nothing else.
        {START, 27, START, LineSmoothing::Unchanged, true},
        {WIRE_TORUS_SMOOTH, 27, WIRE_TORUS_SMOOTH, LineSmoothing::Unchanged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.before) + ", value " + std::to_string(c.value));
        const MenuDecision d = decideMenu(c.before, c.value);
        // Written with == inside EXPECT_TRUE because EXPECT_EQ compares within gtest's own
        // templates, where an operator from this unnamed namespace is not found. The message
        // supplies the state that was returned.
        EXPECT_TRUE(d.state == c.after) << describe(d.state);
        EXPECT_EQ(d.smoothing, c.smoothing);
        EXPECT_EQ(d.quit, c.quit);
    }
}

TEST(MenuDecision, ValuesOfNoEntryChangeNothing) {
    // Mostly the neighbours of valid values: 9 and 13 around 10 to 12, 26 and 28 around 27, 1000
    // and 1010 around the shapes.
    for (int value : {0, 9, 13, 26, 28, 1000, 1010, -1, -1001, INT_MAX, INT_MIN}) {
        for (const MenuState& before : {START, WIRE_TORUS_SMOOTH}) {
            SCOPED_TRACE(describe(before) + ", value " + std::to_string(value));
            const MenuDecision d = decideMenu(before, value);
            EXPECT_TRUE(d.state == before);
            EXPECT_EQ(d.smoothing, LineSmoothing::Unchanged);
            EXPECT_FALSE(d.quit);
        }
    }
}

TEST(MenuDecision, AntialiasingTwiceReturnsToTheStart) {
    const MenuDecision once = decideMenu(START, MENU_ANTIALIAS);
    const MenuDecision twice = decideMenu(once.state, MENU_ANTIALIAS);
    EXPECT_TRUE(twice.state == START);
    // The direction follows from the state passed in: the same value gives SwitchOn from START and
    // SwitchOff here.
    EXPECT_EQ(twice.smoothing, LineSmoothing::SwitchOff);
}

TEST(MenuDecision, TheModeOutlastsEveryShapeChange) {
    MenuState state = decideMenu(START, MENU_WIREFRAME).state;
    for (const ShapeRow& row : SHAPE_CATALOGUE) {
        // Each result is the next input, so a mode lost at one shape would still be seen at the
        // following ones.
        state = decideMenu(state, row.value).state;
        EXPECT_EQ(state.shapeId, row.value);
        EXPECT_FALSE(state.solid) << row.name;
    }
    EXPECT_TRUE(decideMenu(state, MENU_SOLID).state.solid);
}

} // namespace
