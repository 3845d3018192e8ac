// The built viewer from start to quit: console report, window and first pictures.
// The window's place and the ways to quit run under a window manager too.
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
        EXPECT_EQ(viewer.expectQuitWithCredits(), implementationLines(viewer.display()) +
                                                      "\nTouches :\n\tESC - Quitter\n" +
                                                      e2e::CREDITS);
    }
}

class Window : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(Window, TitledWindowOfTheRightSizeAndPlace) {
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

// How far the ink of a glyph may lie from the middle of its cell: the glyphs
// differ by a pixel or two, a line drawn from elsewhere by more.
constexpr double GLYPH_OFFSET = 2.5;

// A line of known text: ink in each of its character cells and in none beyond,
// none left of the overlay's edge, each glyph in the middle of its cell.
void expectText(const testsupport::Image& shot, e2e::Line line, const std::string& text) {
    SCOPED_TRACE(text);
    const e2e::CellInk ink = e2e::lineCells(shot, line);
    EXPECT_EQ(ink.before, 0);
    ASSERT_EQ(ink.cells.size(), text.size()) << "character cells reached";
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_GE(ink.cells[i], 5) << "character " << i + 1;
        EXPECT_NEAR(ink.offsets[i], 0.0, GLYPH_OFFSET) << "character " << i + 1;
    }
    EXPECT_NEAR(e2e::lineText(shot, line).box.left, testsupport::overlayX(0.0), 3);
}

// The counter, whatever it has reached by the time of the picture: whole
// seconds ("0", "12") or seconds and a tenth ("0.4", "12.7"), from the
// overlay's edge, a digit in each character cell. Only the last cell but one
// may hold the decimal point instead, a dot of a pixel or two, or of none where
// it falls between the pixels' centres.
void expectCounter(const testsupport::Image& shot) {
    const e2e::CellInk ink = e2e::lineCells(shot, e2e::Line::Counter);
    EXPECT_EQ(ink.before, 0);
    ASSERT_GE(ink.cells.size(), 1U) << "character cells reached";
    ASSERT_LE(ink.cells.size(), 5U) << "character cells reached"; // up to "999.9"
    for (std::size_t i = 0; i < ink.cells.size(); ++i) {
        if (ink.cells.size() < 3 || i != ink.cells.size() - 2) {
            EXPECT_GE(ink.cells[i], 5) << "a digit in character cell " << i + 1;
            EXPECT_NEAR(ink.offsets[i], 0.0, GLYPH_OFFSET) << "character " << i + 1;
        }
    }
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
    expectText(shot, e2e::Line::Mode, "Solid");
    expectText(shot, e2e::Line::Name, "Cube");
    expectCounter(shot);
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

INSTANTIATE_TEST_SUITE_P(, ConsoleReport, testing::ValuesIn(e2e::DESKTOPS), e2e::desktopName);
INSTANTIATE_TEST_SUITE_P(, Window, testing::ValuesIn(e2e::DESKTOPS), e2e::desktopName);

} // namespace
