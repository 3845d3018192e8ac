// The pop-up menu and the keys, used through the real menu windows; quitting
// by either is with the console report (startup_e2e_test.cpp).
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

// The most of a shape's solid area its wireframe covers. Measured as the mean
// areas over turning pictures: cube 4 %, sphere 55-57 %, cone 46-48 %, torus
// 67-73 %, dodecahedron 5-6 %, octahedron and tetrahedron 11-13 %, icosahedron
// 15 %, teapot 48-54 %; with room to spare for the turn between the two. A
// wireframe drawn solid covers all of it (the teapot 85 %: drawn at 1.2, not 1.3).
const std::map<std::string, double> WIREFRAME_SHARE{
    {"Cube", 0.2},        {"Sphere", 0.8},       {"Cone", 0.75},
    {"Torus", 0.9},       {"Dodecahedron", 0.3}, {"Octahedron", 0.4},
    {"Tetrahedron", 0.4}, {"Icosahedron", 0.4},  {"Teapot", 0.7},
};

// The overlay's pixels along the middle line: the shape's name, which no shape reaches.
std::vector<bool> nameInk(const testsupport::Image& shot) {
    const testsupport::Box box = e2e::lineBox(e2e::Line::Name);
    std::vector<bool> ink;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            ink.push_back(testsupport::isOverlayColour(shot.at(x, y)));
        }
    }
    return ink;
}

TEST_P(Menu, EveryShapeInBothModesShowsItsOwnNameAndItsWireframeThinner) {
    e2e::Viewer viewer(GetParam());
    struct Solid {
        std::vector<bool> name;
        double area;
    };
    std::map<std::string, Solid> solid;
    for (const char* mode : {"Solid", "Wireframe"}) {
        viewer.choose({"Mode", mode});
        for (const menutree::Entry& shape : menutree::SHAPES) {
            SCOPED_TRACE(std::string(mode) + " " + shape.label);
            viewer.choose({"Geometric Object", shape.label});
            const testsupport::Image shot = viewer.screenshot();
            const std::vector<bool> name = nameInk(shot);
            const double area = viewer.meanShapeArea();
            const e2e::CellInk cells = e2e::lineCells(shot, e2e::Line::Name);
            EXPECT_EQ(cells.cells.size(), std::string(shape.label).size()) << "character cells";
            if (std::string(mode) == "Solid") {
                for (const auto& [other, seen] : solid) { // each name its own
                    EXPECT_NE(seen.name, name) << "drawn as " << other << "'s name";
                }
                solid[shape.label] = {name, area};
                continue;
            }
            EXPECT_EQ(name, solid[shape.label].name) << "the name differs between the modes";
            EXPECT_LT(area, WIREFRAME_SHARE.at(shape.label) * solid[shape.label].area)
                << "of the solid area " << solid[shape.label].area;
        }
    }
    EXPECT_TRUE(viewer.running());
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
        std::vector<std::string> xdotool; // the program's keys, not the platform's
        for (const std::string& word : input.xdotool) {
            const std::vector<std::string>& taken = e2e::build().systemKeys;
            if (std::find(taken.begin(), taken.end(), word) == taken.end()) {
                xdotool.push_back(word);
            }
        }
        viewer.keys(xdotool);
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
