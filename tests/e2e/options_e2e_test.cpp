// The X options of the manual page, each tried on the built viewer: one row a
// listed option, holding what the manual says it does. The manual and the
// table must list the same options, so neither can drift from the other.
#include "openbox.h"
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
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

// The window's pixels above the overlay, where the turning shape is.
constexpr testsupport::Box SHAPE_AREA{0, 0, 349, 270};

// Frames keep coming: the picture changes within a generous time.
void expectTurning(const std::string& display, const std::string& window,
                   testsupport::Child& viewer) {
    EXPECT_NO_THROW(e2e::changedFrame(display, window, viewer,
                                      e2e::drawnFrame(display, window, viewer), SHAPE_AREA));
}

void expectFixedPlace(const std::string& display, const std::string& window) {
    const testsupport::Geometry g = testsupport::windowGeometry(display, window);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
}

// Escape on the window; the viewer ends with its report, the credits and status 1.
void expectQuitsOnEscape(testsupport::Child& viewer, const std::string& display,
                         const std::string& window) {
    const testsupport::Geometry g = testsupport::windowGeometry(display, window);
    testsupport::xdotool(display, {"mousemove", std::to_string(g.x + g.width / 2),
                                   std::to_string(g.y + g.height / 2)});
    testsupport::xdotool(display, {"key", "Escape"});
    const std::string out = e2e::expectQuitWithCredits(viewer);
    EXPECT_NE(out.find("\nTouches :\n\tESC - Quitter\n"), std::string::npos) << out;
}

// What the viewer wrote on standard error. A sanitizer build's leak checker
// adds the list of suppressions it used when the process ends: that is the
// build's, not the viewer's, and is left out.
std::string viewerErrors(const std::string& err) {
    static const std::regex suppressions(R"(-+\nSuppressions used:\n[\s\S]*?\n-+\n\n?)");
    return std::regex_replace(err, suppressions, "");
}

// The viewer with one option shows what it shows without: its window where it
// always is, turning, and quitting on Escape; it prints nothing on standard error.
void expectRunsAsUsual(e2e::Viewer& viewer) {
    expectFixedPlace(viewer.display(), viewer.window());
    expectTurning(viewer.display(), viewer.window(), viewer.process());
    expectQuitsOnEscape(viewer.process(), viewer.display(), viewer.window());
    EXPECT_EQ(viewerErrors(viewer.process().collectStderr()), "");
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
    expectTurning(named.display(), window, child);
    EXPECT_TRUE(
        testsupport::findWindows(fromEnvironment.display(), testsupport::exactName(e2e::TITLE))
            .empty());
    expectQuitsOnEscape(child, named.display(), window);
    EXPECT_EQ(viewerErrors(child.collectStderr()), "");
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

void directInsisted() {
    // Where direct rendering works, as with Mesa on the tests' Xvfb, as usual.
    asUsual({"-direct"});
    // Where only indirect rendering is on offer (Mesa told to render through
    // an X server that allows it), GLUT gives up and says why. Without -direct
    // the viewer would open its window there, though Mesa's indirect client
    // then reads past a buffer of its own, which a sanitizer build reports.
    const testsupport::XServer indirectOnly({"+iglx"});
    const std::vector<std::string> argv{"env", "LIBGL_ALWAYS_INDIRECT=1", QUELVANE_BINARY,
                                        "-direct"};
    const testsupport::CommandResult run = runCommand(argv, indirectOnly.display());
    EXPECT_TRUE(run.status.exited);
    EXPECT_EQ(run.status.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Unable to force direct context rendering"), std::string::npos)
        << run.err;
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
    {"-direct", "", directInsisted},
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

// Polls until the condition holds; fails the test after a generous deadline.
template <typename Condition> bool waitUntil(Condition condition, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << what;
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(ManualOptions, IconicStartsIconifiedUnderAWindowManager) {
    testsupport::XServer server;
    const std::string& display = server.display();
    const testsupport::Openbox windowManager(display);

    testsupport::Child viewer({QUELVANE_BINARY, "-iconic"}, display);
    // The window exists but is not shown, so look for it among all windows.
    std::string window;
    ASSERT_TRUE(waitUntil(
        [&] {
            std::istringstream ids(
                runCommand({"xdotool", "search", "--name", testsupport::exactName(e2e::TITLE)},
                           display)
                    .out);
            std::getline(ids, window);
            return !window.empty() &&
                   runCommand({"xprop", "-id", window, "WM_STATE"}, display)
                           .out.find("window state: Iconic") != std::string::npos;
        },
        "the window manager did not iconify the window"));
    EXPECT_NE(runCommand({"xwininfo", "-id", window}, display).out.find("Map State: IsUnMapped"),
              std::string::npos);
    EXPECT_TRUE(testsupport::findWindows(display, testsupport::exactName(e2e::TITLE)).empty());

    // Brought back, it shows turning frames and quits on Escape as usual.
    testsupport::xdotool(display, {"windowactivate", "--sync", window});
    testsupport::waitForWindow(display, testsupport::exactName(e2e::TITLE));
    expectTurning(display, window, viewer);
    expectQuitsOnEscape(viewer, display, window);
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
