// The pop-up menu and the keys, used through the real menu windows; quitting
// by either is with the console report (startup_e2e_test.cpp).
#include "viewer_process.h"

#include <gtest/gtest.h>

namespace {

int modeLineRight(const e2e::Viewer& viewer) {
    return e2e::lineText(viewer.screenshot(), e2e::Line::Mode).box.right;
}

class Menu : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(Menu, ChoosingTheTeapotRenamesTheMiddleLine) {
    e2e::Viewer viewer(GetParam());
    const testsupport::Image before = viewer.screenshot();
    viewer.choose({"Geometric Object", "Teapot"});
    const testsupport::Image after = viewer.screenshot();
    // "Cube" becomes "Teapot": two characters longer; the mode line stays.
    EXPECT_NEAR(e2e::lineText(after, e2e::Line::Name).box.right -
                    e2e::lineText(before, e2e::Line::Name).box.right,
                2 * testsupport::overlayCellWidth(), 3.0);
    EXPECT_EQ(e2e::lineText(after, e2e::Line::Mode).box.right,
              e2e::lineText(before, e2e::Line::Mode).box.right);
    EXPECT_TRUE(viewer.running());
}

TEST_P(Menu, WireframeShrinksTheShapeSharplyAndOutlastsShapeChanges) {
    e2e::Viewer viewer(GetParam());
    const double solidCube = viewer.meanShapeArea();
    const int solidRight = modeLineRight(viewer);

    viewer.choose({"Mode", "Wireframe"});
    EXPECT_LT(viewer.meanShapeArea(), 0.35 * solidCube); // twelve edges instead of faces
    const int wireRight = modeLineRight(viewer);
    // "Solid" becomes "Wireframe": four characters longer.
    EXPECT_NEAR(wireRight - solidRight, 4 * testsupport::overlayCellWidth(), 3.0);

    viewer.choose({"Geometric Object", "Teapot"});
    EXPECT_EQ(modeLineRight(viewer), wireRight); // still "Wireframe"
    const double wireTeapot = viewer.meanShapeArea();
    viewer.choose({"Mode", "Solid"});
    EXPECT_EQ(modeLineRight(viewer), solidRight);
    // Filled, and drawn at 1.3 instead of 1.2.
    EXPECT_GT(viewer.meanShapeArea(), 1.2 * wireTeapot);
}

TEST_P(Menu, AntialiasingKeepsTheViewerRunningAndTurning) {
    e2e::Viewer viewer(GetParam());
    viewer.choose({"Mode", "Wireframe"});
    viewer.choose({"Antialiasing on/off"});
    const testsupport::Image first = viewer.screenshot();
    EXPECT_NO_THROW(viewer.changed(first, e2e::SHAPE_AREA));
    viewer.choose({"Antialiasing on/off"});
    EXPECT_TRUE(viewer.running());
}

TEST_P(Menu, TheStartsShapeAndModeChosenAgainReadAsAtTheStart) {
    e2e::Viewer viewer(GetParam());
    const testsupport::Image start = viewer.screenshot();

    viewer.choose({"Geometric Object", "Teapot"});
    viewer.choose({"Mode", "Wireframe"});
    const testsupport::Image others = viewer.screenshot();
    for (e2e::Line line : {e2e::Line::Mode, e2e::Line::Name}) { // the menu was used
        ASSERT_NE(e2e::lineCells(others, line).cells, e2e::lineCells(start, line).cells);
    }

    // "Cube" and "Solid" again, character for character, each as soon as chosen.
    viewer.choose({"Geometric Object", "Cube"});
    EXPECT_EQ(e2e::lineCells(viewer.screenshot(), e2e::Line::Name).cells,
              e2e::lineCells(start, e2e::Line::Name).cells);
    viewer.choose({"Mode", "Solid"});
    const testsupport::Image again = viewer.screenshot();
    for (e2e::Line line : {e2e::Line::Mode, e2e::Line::Name}) {
        EXPECT_EQ(e2e::lineCells(again, line).cells, e2e::lineCells(start, line).cells);
    }
}

class Keys : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(Keys, OnlyEscapeDoesAnything) {
    // As xdotool sends them; ctrl+c and alt+F4 reach the window as keys, neither
    // a terminal nor this window manager's configuration takes them first.
    const struct {
        const char* what;
        std::vector<std::string> xdotool;
    } inputs[] = {
        {"single keys",
         {"key", "q", "Q", "Return", "space", "Up", "Down", "Left", "Right", "F1", "x", "ctrl+c"}},
        {"typed text",
         {"type", "--delay", "1", "qQwerty uiop 0123456789 !@#$%^&*()-_=+[]{};:'\",.<>/?\\|`~"}},
        {"a storm of special keys",
         {"key",     "--repeat", "5",      "--delay", "1",         "F1",   "F5",
          "F12",     "Up",       "Down",   "Left",    "Right",     "Home", "End",
          "Page_Up", "Next",     "Insert", "Delete",  "BackSpace", "Tab",  "Return",
          "space",   "shift+a",  "ctrl+q", "alt+F4",  "Menu"}},
    };
    e2e::Viewer viewer(GetParam());
    const testsupport::Image before = viewer.screenshot();
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        viewer.keys(input.xdotool);
        const testsupport::Image after = viewer.settled(); // drawn after the keys arrived
        ASSERT_TRUE(viewer.running());
        for (e2e::Line line : {e2e::Line::Mode, e2e::Line::Name}) { // still "Solid" and "Cube"
            EXPECT_EQ(e2e::lineText(after, line).box.right, e2e::lineText(before, line).box.right);
        }
    }
    viewer.quitWithEscape();
}

INSTANTIATE_TEST_SUITE_P(, Menu, testing::ValuesIn(e2e::DESKTOPS), e2e::desktopName);
INSTANTIATE_TEST_SUITE_P(, Keys, testing::ValuesIn(e2e::DESKTOPS), e2e::desktopName);

} // namespace
