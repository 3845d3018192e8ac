// The pop-up menu and the keys, used through the real menu windows.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Mean count of shape pixels over a few pictures, as the shape turns.
double shapeArea(const e2e::Viewer& viewer) {
    double total = 0;
    for (int i = 0; i < 5; ++i) {
        total += static_cast<double>(
            testsupport::footprint(viewer.screenshot(), testsupport::isShapeColour).count);
        std::this_thread::sleep_for(100ms);
    }
    return total / 5.0;
}

TEST(Menu, ChoosingTheTeapotRenamesTheMiddleLine) {
    e2e::Viewer viewer;
    const testsupport::Image before = viewer.screenshot();
    viewer.choose({"Geometric Object", "Teapot"});
    const testsupport::Image after = viewer.screenshot();
    // "Cube" becomes "Teapot": two characters longer; the mode line stays.
    EXPECT_NEAR(e2e::lineText(after, e2e::Line::Name).box.right -
                    e2e::lineText(before, e2e::Line::Name).box.right,
                2 * e2e::cellWidth(), 3.0);
    EXPECT_EQ(e2e::lineText(after, e2e::Line::Mode).box.right,
              e2e::lineText(before, e2e::Line::Mode).box.right);
    EXPECT_TRUE(viewer.running());
}

int modeLineRight(const e2e::Viewer& viewer) {
    return e2e::lineText(viewer.screenshot(), e2e::Line::Mode).box.right;
}

TEST(Menu, WireframeShrinksTheShapeSharplyAndOutlastsShapeChanges) {
    e2e::Viewer viewer;
    const double solidCube = shapeArea(viewer);
    const int solidRight = modeLineRight(viewer);

    viewer.choose({"Mode", "Wireframe"});
    EXPECT_LT(shapeArea(viewer), 0.35 * solidCube); // twelve edges instead of faces
    const int wireRight = modeLineRight(viewer);
    // "Solid" becomes "Wireframe": four characters longer.
    EXPECT_NEAR(wireRight - solidRight, 4 * e2e::cellWidth(), 3.0);

    viewer.choose({"Geometric Object", "Teapot"});
    EXPECT_EQ(modeLineRight(viewer), wireRight); // still "Wireframe"
    const double wireTeapot = shapeArea(viewer);
    viewer.choose({"Mode", "Solid"});
    EXPECT_EQ(modeLineRight(viewer), solidRight);
    // Filled, and drawn at 1.3 instead of 1.2.
    EXPECT_GT(shapeArea(viewer), 1.2 * wireTeapot);
}

TEST(Menu, AntialiasingKeepsTheViewerRunningAndTurning) {
    e2e::Viewer viewer;
    viewer.choose({"Mode", "Wireframe"});
    viewer.choose({"Antialiasing on/off"});
    const testsupport::Box area{0, 0, 349, 270};
    const std::vector<std::uint8_t> first = e2e::region(viewer.screenshot(), area);
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(e2e::region(viewer.screenshot(), area), first);
    viewer.choose({"Antialiasing on/off"});
    EXPECT_TRUE(viewer.running());
}

TEST(Menu, ExitEntryAndEscapeEndAlike) {
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        e2e::Viewer viewer;
        if (run == 0) {
            viewer.choose({"Exit (esc)"});
        } else {
            viewer.key("Escape");
        }
        const testsupport::ExitStatus status = viewer.waitForExit();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 1);
        outputs[run] = viewer.process().collectStdout();
        EXPECT_TRUE(outputs[run].ends_with(e2e::CREDITS)) << outputs[run];
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(Keys, OnlyEscapeDoesAnything) {
    e2e::Viewer viewer;
    const testsupport::Image before = viewer.screenshot();
    for (const char* key :
         {"q", "Q", "Return", "space", "Up", "Down", "Left", "Right", "F1", "x", "ctrl+c"}) {
        viewer.key(key);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(viewer.running());
    const testsupport::Image after = viewer.screenshot();
    for (e2e::Line line : {e2e::Line::Mode, e2e::Line::Name}) { // still "Solid" and "Cube"
        EXPECT_EQ(e2e::lineText(after, line).box.right, e2e::lineText(before, line).box.right);
    }
    viewer.key("Escape");
    EXPECT_EQ(viewer.waitForExit().code, 1);
}

} // namespace
