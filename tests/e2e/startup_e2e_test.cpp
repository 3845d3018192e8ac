// The built viewer from start to quit: console report, window and first pictures.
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

TEST(Startup, ReportThenCreditsOnEscapeAllThroughAPipe) {
    e2e::Viewer viewer;
    viewer.key("Escape");
    const testsupport::ExitStatus status = viewer.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 1);
    // Standard output is a pipe here: buffered, and complete only because the
    // viewer ends through exit.
    EXPECT_EQ(viewer.process().collectStdout(), implementationLines(viewer.display()) +
                                                    "\nTouches :\n\tESC - Quitter\n" +
                                                    e2e::CREDITS);
}

TEST(Startup, TitledWindowOfTheRightSizeAndPlace) {
    e2e::Viewer viewer;
    EXPECT_EQ(testsupport::windowTitle(viewer.display(), viewer.window()), e2e::TITLE);
    const testsupport::Geometry g = testsupport::windowGeometry(viewer.display(), viewer.window());
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
    EXPECT_TRUE(viewer.running());
}

TEST(Startup, ScreenshotShowsTheOrangeShapeAndTheOverlay) {
    e2e::Viewer viewer;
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

TEST(Startup, AnInterruptEndsItTheSystemsWayWithoutCredits) {
    e2e::Viewer viewer;
    viewer.process().signal(SIGINT);
    const testsupport::ExitStatus status = viewer.waitForExit();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGINT);
    EXPECT_EQ(viewer.process().collectStdout().find("Auteur"), std::string::npos);
}

} // namespace
