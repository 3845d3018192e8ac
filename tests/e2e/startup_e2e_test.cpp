// The built viewer from start to quit: console report, window and first pictures.
// The window's place and the ways to quit run under a window manager too.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Both ways to quit print the same report: the driver's vendor, renderer and
// version as the probe reads them, the key help, then the credits.
const struct QuitWay {
    const char* what;
    void (*quit)(e2e::Viewer&);
} QUIT_WAYS[] = {
    {"Escape", [](e2e::Viewer& viewer) { viewer.key("Escape"); }},
    {"the Exit entry", [](e2e::Viewer& viewer) { viewer.choose({"Exit (esc)"}); }},
};

class ConsoleReport : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(ConsoleReport, ReportThenCreditsAllThroughAPipeWhicheverWayItQuits) {
    for (const QuitWay& way : QUIT_WAYS) {
        SCOPED_TRACE(way.what);
        e2e::Viewer viewer(GetParam());
        way.quit(viewer);
        // Standard output is a pipe here: buffered, and complete only because the
        // viewer ends through exit.
        EXPECT_EQ(viewer.expectQuitWithCredits(),
                  e2e::expectedReport(viewer.display()) + e2e::consoleText(e2e::CREDITS));
    }
}

class Window : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(Window, TitledWindowOfTheRightSizeAndPlace) {
    e2e::Viewer viewer(GetParam());
    const std::string& display = viewer.display();
    const testsupport::Geometry client = viewer.expectTitleAndSize();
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
        const e2e::Build& build = e2e::build();
        EXPECT_GE(frame.x, build.frameX);
        EXPECT_LE(frame.x, build.frameX + build.frameReach);
        EXPECT_GE(frame.y, build.frameY);
        EXPECT_LE(frame.y, build.frameY + build.frameReach);
        EXPECT_EQ(frame.width, 350 + extents->left + extents->right);
        EXPECT_EQ(frame.height, 350 + extents->top + extents->bottom);
        EXPECT_EQ(client.x, frame.x + extents->left);
        EXPECT_EQ(client.y, frame.y + extents->top);
    }
    EXPECT_TRUE(viewer.running());
}

TEST(Startup, ScreenshotShowsTheOrangeShapeAndTheOverlay) {
    e2e::Viewer viewer;
    const testsupport::Image shot = viewer.screenshot();
    e2e::expectFirstFrame(shot);
    EXPECT_TRUE(testsupport::isBlack(shot.at(349, 0)));
    EXPECT_TRUE(testsupport::isBlack(shot.at(0, 349)));
}

// Not on Windows, which has no signals: Wine turns SIGINT into a console's
// Ctrl+C event, and the program then ends with status 0.
TEST(Startup, AnInterruptEndsItTheSystemsWayWithoutCredits) {
    e2e::Viewer viewer;
    viewer.process().signal(SIGINT);
    const testsupport::ExitStatus status = viewer.waitForExit();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGINT);
    EXPECT_EQ(viewer.process().collectStdout().find("Auteur"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(, ConsoleReport, testing::ValuesIn(e2e::build().desktops), e2e::desktopName);
INSTANTIATE_TEST_SUITE_P(, Window, testing::ValuesIn(e2e::build().desktops), e2e::desktopName);

} // namespace
