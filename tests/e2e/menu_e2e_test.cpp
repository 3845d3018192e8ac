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

// How much of what a shape covers is background it encloses: the black pixels
// above the overlay that the black around the shape cannot reach without
// crossing the shape's pixels (stepping to the four neighbours only, so that a
// line one pixel wide, drawn diagonally, still fences them in). A wireframe
// encloses the black between its lines; a solid shape nothing but the torus's
// hole and the gap in the teapot's handle. Read from one picture, so however far
// the shape has turned between two pictures, it says the same.
double enclosedShare(const testsupport::Image& shot) {
    const testsupport::Box area = e2e::SHAPE_AREA;
    const int width = area.right + 1;
    const int height = area.bottom + 1;
    std::vector<char> outside(static_cast<std::size_t>(width * height), 0);
    std::vector<std::pair<int, int>> todo;
    const auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        char& seen = outside[static_cast<std::size_t>(y * width + x)];
        if (seen == 0 && testsupport::isBlack(shot.at(x, y))) {
            seen = 1;
            todo.emplace_back(x, y);
        }
    };
    for (int x = 0; x < width; ++x) {
        reach(x, 0);
        reach(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        reach(0, y);
        reach(width - 1, y);
    }
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        reach(x + 1, y);
        reach(x - 1, y);
        reach(x, y + 1);
        reach(x, y - 1);
    }
    long drawn = 0;
    long enclosed = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!testsupport::isBlack(shot.at(x, y))) {
                ++drawn;
            } else if (outside[static_cast<std::size_t>(y * width + x)] == 0) {
                ++enclosed;
            }
        }
    }
    return drawn + enclosed == 0
               ? 0.0
               : static_cast<double>(enclosed) / static_cast<double>(drawn + enclosed);
}

// The most a solid shape encloses and the least a wireframe does, of what each
// covers. Measured over turning pictures: every solid shape 0 % (the torus seen
// face on would show its hole, some 6 %); wireframes from 28 % (the teapot's
// dense lines) and 43 % (the sphere) to 96 % (the cube).
constexpr double SOLID_ENCLOSES_AT_MOST = 0.1;
constexpr double WIREFRAME_ENCLOSES_AT_LEAST = 0.15;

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

TEST_P(Menu, EveryShapeInBothModesShowsItsOwnNameAndIsDrawnInThatMode) {
    e2e::Viewer viewer(GetParam());
    std::map<std::string, std::vector<bool>> names; // as the solid shapes showed them
    for (const char* mode : {"Solid", "Wireframe"}) {
        const bool solid = std::string(mode) == "Solid";
        viewer.choose({"Mode", mode});
        for (const menutree::Entry& shape : menutree::SHAPES) {
            SCOPED_TRACE(std::string(mode) + " " + shape.label);
            viewer.choose({"Geometric Object", shape.label});
            testsupport::Image shot = viewer.screenshot();
            const std::vector<bool> name = nameInk(shot);
            const e2e::CellInk cells = e2e::lineCells(shot, e2e::Line::Name);
            EXPECT_EQ(cells.cells.size(), std::string(shape.label).size()) << "character cells";
            if (solid) {
                for (const auto& [other, seen] : names) { // each name its own
                    EXPECT_NE(seen, name) << "drawn as " << other << "'s name";
                }
                names[shape.label] = name;
            } else {
                EXPECT_EQ(name, names[shape.label]) << "the name differs between the modes";
            }
            // Three pictures as the shape turns.
            for (int picture = 0; picture < 3; ++picture) {
                const double share = enclosedShare(shot);
                if (solid) {
                    EXPECT_LT(share, SOLID_ENCLOSES_AT_MOST) << "picture " << picture + 1;
                } else {
                    EXPECT_GT(share, WIREFRAME_ENCLOSES_AT_LEAST) << "picture " << picture + 1;
                }
                shot = viewer.changed(shot, e2e::SHAPE_AREA);
            }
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
            const std::span<const std::string_view> taken = e2e::build().systemKeys;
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

INSTANTIATE_TEST_SUITE_P(, Menu, testing::ValuesIn(e2e::build().desktops), e2e::desktopName);
INSTANTIATE_TEST_SUITE_P(, Keys, testing::ValuesIn(e2e::build().desktops), e2e::desktopName);

} // namespace
