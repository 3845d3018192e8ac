// The built viewer from start to quit: console report, window and first pictures,
// on a bare X server and under a window manager.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using testsupport::runCommand;

std::string implementationLines(const std::string& display) {
    const testsupport::CommandResult strings = runCommand({GL_STRINGS_BINARY}, display);
    EXPECT_EQ(strings.status.code, 0) << strings.err;
    return strings.out;
}

class Startup : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(Startup, ReportThenCreditsOnEscapeAllThroughAPipe) {
    e2e::Viewer viewer(GetParam());
    // Standard output is a pipe here: buffered, and complete only because the
    // viewer ends through exit.
    EXPECT_EQ(viewer.quitWithEscape(), implementationLines(viewer.display()) +
                                           "\nTouches :\n\tESC - Quitter\n" + e2e::CREDITS);
}

TEST_P(Startup, TitledWindowOfTheRightSizeAndPlace) {
    e2e::Viewer viewer(GetParam());
    const std::string& display = viewer.display();
    EXPECT_EQ(testsupport::windowTitle(display, viewer.window()), e2e::TITLE);
    const testsupport::Geometry client = testsupport::windowGeometry(display, viewer.window());
    EXPECT_EQ(client.width, 350);
    EXPECT_EQ(client.height, 350);
    const std::string outer = testsupport::topLevelWindow(display, viewer.window());
    const std::optional<testsupport::FrameExtents> extents =
        testsupport::frameExtents(display, viewer.window());
    if (GetParam() == e2e::Desktop::Bare) {
        // Nothing reparents the window: it sits on the root where it asked to be.
        EXPECT_EQ(testsupport::windowNumber(outer), testsupport::windowNumber(viewer.window()));
        EXPECT_FALSE(extents);
        EXPECT_EQ(client.x, 100);
        EXPECT_EQ(client.y, 100);
    } else {
        // In a decorated frame, which Openbox puts where the window asked to be,
        // with the window inside it below the title bar.
        EXPECT_NE(testsupport::windowNumber(outer), testsupport::windowNumber(viewer.window()));
        ASSERT_TRUE(extents);
        EXPECT_GT(extents->top, extents->bottom); // the title bar
        const testsupport::Geometry frame = testsupport::windowGeometry(display, outer);
        EXPECT_EQ(frame.x, 100);
        EXPECT_EQ(frame.y, 100);
        EXPECT_EQ(frame.width, 350 + extents->left + extents->right);
        EXPECT_EQ(frame.height, 350 + extents->top + extents->bottom);
        EXPECT_EQ(client.x, 100 + extents->left);
        EXPECT_EQ(client.y, 100 + extents->top);
    }
    EXPECT_TRUE(viewer.running());
}

TEST_P(Startup, ScreenshotShowsTheOrangeShapeAndTheOverlay) {
    e2e::Viewer viewer(GetParam());
    const testsupport::Image shot = viewer.screenshot();
    ASSERT_EQ(shot.width, 350);
    ASSERT_EQ(shot.height, 350);
    // The cube turns about its centre, at (-0.5, 0.5, -5): left of and above the middle.
    const testsupport::Footprint shape = testsupport::footprint(shot, testsupport::isShapeColour);
    EXPECT_GT(shape.count, 10000);
    EXPECT_LT((shape.box.left + shape.box.right) / 2, 175);
    EXPECT_LT((shape.box.top + shape.box.bottom) / 2, 175);
    // "Solid" and "Cube", each reaching into its last character cell and no further;
    // the counter has counted a few tenths by now.
    const std::pair<e2e::Line, int> lines[] = {{e2e::Line::Mode, 5}, {e2e::Line::Name, 4}};
    const int left = e2e::lineBox(e2e::Line::Mode).left + 4;
    for (const auto& [line, characters] : lines) {
        const testsupport::Footprint text = e2e::lineText(shot, line);
        SCOPED_TRACE(characters);
        EXPECT_GT(text.count, 5);
        EXPECT_NEAR(text.box.left, left, 3);
        EXPECT_LE(text.box.right, left + characters * e2e::cellWidth() + 1);
        EXPECT_GT(text.box.right, left + (characters - 1) * e2e::cellWidth());
    }
    EXPECT_NEAR(e2e::lineText(shot, e2e::Line::Counter).box.left, left, 3);
    EXPECT_TRUE(testsupport::isBlack(shot.at(349, 0)));
    EXPECT_TRUE(testsupport::isBlack(shot.at(0, 349)));
}

TEST_P(Startup, AnInterruptEndsItTheSystemsWayWithoutCredits) {
    e2e::Viewer viewer(GetParam());
    viewer.process().signal(SIGINT);
    const testsupport::ExitStatus status = viewer.waitForExit();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGINT);
    EXPECT_EQ(viewer.process().collectStdout().find("Auteur"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(, Startup, testing::ValuesIn(e2e::DESKTOPS), e2e::desktopName);

} // namespace
