// The X options of the manual page, each tried on the built viewer: one row a
// listed option, holding what the manual says it does. The manual and the
// table must list the same options, so neither can drift from the other.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::runCommand;

// An option as the manual lists it: its name and the name of its argument
// ("" when it takes none), as in ".BI \-display " display"".
using Listed = std::pair<std::string, std::string>;

std::set<Listed> optionsInManual() {
    std::ifstream page(MANUAL_PAGE);
    if (!page) {
        throw std::runtime_error(std::string("cannot read ") + MANUAL_PAGE);
    }
    const std::regex tag(R"re(^\.BI?\s+\\-([A-Za-z0-9_]+)(?:\s+"\s*([^"]*)")?\s*$)re");
    std::set<Listed> listed;
    bool inOptions = false;
    bool afterTp = false;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with(".SH")) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions) {
            continue;
        }
        if (afterTp) {
            std::smatch match;
            if (!std::regex_match(line, match, tag)) {
                throw std::runtime_error("an OPTIONS entry that names no option: " + line);
            }
            listed.emplace("-" + match[1].str(), match[2].str());
        }
        afterTp = line == ".TP";
    }
    return listed;
}

// The screen's pixels above the overlay, where the turning shape is.
constexpr testsupport::Box SHAPE_AREA{0, 0, 349, 270};

// Frames keep coming: the picture changes within a generous time.
void expectTurning(const std::string& display, const std::string& window) {
    const std::vector<std::uint8_t> first =
        e2e::region(testsupport::grabWindow(display, window), SHAPE_AREA);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (e2e::region(testsupport::grabWindow(display, window), SHAPE_AREA) == first) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "the picture stopped changing";
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

void expectFixedPlace(const std::string& display, const std::string& window) {
    const testsupport::Geometry g = testsupport::windowGeometry(display, window);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
}

// Escape on the window; the viewer ends with the credits and status 1.
void expectQuitsOnEscape(testsupport::Child& child, const std::string& display,
                         const std::string& window) {
    const testsupport::Geometry g = testsupport::windowGeometry(display, window);
    testsupport::xdotool(display, {"mousemove", std::to_string(g.x + g.width / 2),
                                   std::to_string(g.y + g.height / 2)});
    testsupport::xdotool(display, {"key", "Escape"});
    const std::optional<testsupport::ExitStatus> status = child.wait(10s);
    ASSERT_TRUE(status.has_value()) << "the viewer did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    const std::string out = child.collectStdout();
    EXPECT_NE(out.find("\nTouches :\n\tESC - Quitter\n"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with(e2e::CREDITS)) << out;
}

// The viewer with one option shows what it shows without: its window where it
// always is, turning, and quitting on Escape; it prints nothing on standard error.
void expectRunsAsUsual(e2e::Viewer& viewer) {
    expectFixedPlace(viewer.display(), viewer.window());
    expectTurning(viewer.display(), viewer.window());
    expectQuitsOnEscape(viewer.process(), viewer.display(), viewer.window());
    EXPECT_EQ(viewer.process().collectStderr(), "");
}

void asUsual(const std::vector<std::string>& options) {
    std::vector<std::string> argv{QUELVANE_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    e2e::Viewer viewer(argv);
    expectRunsAsUsual(viewer);
}

void displayElsewhere() {
    // DISPLAY names one server, the option another: the window shows on the second.
    testsupport::XServer named;
    testsupport::XServer fromEnvironment;
    testsupport::Child child({QUELVANE_BINARY, "-display", named.display()},
                             fromEnvironment.display());
    const std::string window =
        testsupport::waitForWindow(named.display(), testsupport::exactName(e2e::TITLE));
    EXPECT_EQ(testsupport::windowTitle(named.display(), window), e2e::TITLE);
    expectFixedPlace(named.display(), window);
    expectTurning(named.display(), window);
    EXPECT_TRUE(
        testsupport::findWindows(fromEnvironment.display(), testsupport::exactName(e2e::TITLE))
            .empty());
    expectQuitsOnEscape(child, named.display(), window);
    EXPECT_EQ(child.collectStderr(), "");
}

void geometryIgnored() {
    asUsual({"-geometry", "500x400+10+20"}); // asUsual checks the size and place
}

void iconicHint() {
    // With no window manager to iconify it, the window is shown as usual; the
    // request is in its hints for a window manager to read.
    e2e::Viewer viewer({QUELVANE_BINARY, "-iconic"});
    const testsupport::CommandResult hints =
        runCommand({"xprop", "-id", viewer.window(), "WM_HINTS"}, viewer.display());
    EXPECT_NE(hints.out.find("Initial state is Iconic State"), std::string::npos) << hints.out;
    expectRunsAsUsual(viewer);
}

void indirectRefused() {
    // The tests' Xvfb runs without +iglx: no indirect context, so the viewer
    // ends at once with the X error, before its report.
    testsupport::XServer server;
    const testsupport::CommandResult run =
        runCommand({QUELVANE_BINARY, "-indirect"}, server.display());
    EXPECT_TRUE(run.status.exited);
    EXPECT_EQ(run.status.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("X Error of failed request"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(GLX)"), std::string::npos) << run.err;
}

struct Row {
    const char* option;
    const char* argument; // its name in the manual, "" for none
    void (*check)();
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.option;
}

const Row ROWS[] = {
    {"-display", "display", displayElsewhere},
    {"-geometry", "WxH+X+Y", geometryIgnored},
    {"-iconic", "", iconicHint},
    // Mesa on the tests' local Xvfb renders directly.
    {"-direct", "", [] { asUsual({"-direct"}); }},
    {"-indirect", "", indirectRefused},
    {"-sync", "", [] { asUsual({"-sync"}); }},
    // -gldebug prints each GL error after a frame; the viewer's frames have none.
    {"-gldebug", "", [] { asUsual({"-gldebug"}); }},
};

TEST(ManualOptions, TheManualListsExactlyTheOptionsTriedHere) {
    const std::set<Listed> listed = optionsInManual();
    ASSERT_FALSE(listed.empty()) << "no option found in the OPTIONS section";
    std::set<Listed> tried;
    for (const Row& row : ROWS) {
        tried.emplace(row.option, row.argument);
    }
    for (const Listed& option : listed) {
        EXPECT_TRUE(tried.contains(option)) << "the manual lists " << option.first << " "
                                            << option.second << ", which no row here tries";
    }
    for (const Listed& option : tried) {
        EXPECT_TRUE(listed.contains(option)) << "a row tries " << option.first << " "
                                             << option.second << ", which the manual does not list";
    }
}

class ManualOption : public testing::TestWithParam<Row> {};

TEST_P(ManualOption, DoesWhatTheManualSays) {
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualOption, testing::ValuesIn(ROWS),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.option + 1); // "display"
                         });

} // namespace
