// What the manual page says that only the running viewer shows, tried on the
// built viewer: its X options, one row a listed option holding what the manual
// says it does; its exit statuses, each way to end that EXIT STATUS names; and
// the variables ENVIRONMENT lists. The manual and the tables must list the
// same, so neither can drift from the other. The rest of the page is checked
// against the program's constants with the installed metadata
// (installed_metadata.cpp).
// Host only: the options are those freeglut's X11 code reads, the same source on
// arm64, and the Windows freeglut reads none of them; the statuses include
// GLUT's on X, and the manual is the Debian package's; the tests start the host
// program with its arguments and X servers of their own (tests/CMakeLists.txt).
#include "manual_page.h"
#include "text_file.h"
#include "viewer_process.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using testsupport::runCommand;

// An option as the manual lists it: its name and the name of its argument
// ("" when it takes none), as in ".BI \-display " display"".
using Listed = std::pair<std::string, std::string>;

const testsupport::ManualPage& manual() {
    static const testsupport::ManualPage page = [] {
        const std::filesystem::path file = e2e::build().manualPage;
        if (!std::filesystem::is_regular_file(file)) {
            throw std::runtime_error("cannot read " + file.string());
        }
        return testsupport::readManualPage(testsupport::readFile(file));
    }();
    return page;
}

// The options a text names, as the man macros set them: each in bold, and the
// name of its argument, if it takes one, in italics right after it.
std::vector<Listed> optionsIn(const testsupport::RoffText& text) {
    using testsupport::Font;
    std::vector<Listed> options;
    const auto& runs = text.runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].font != Font::Bold || !runs[i].text.starts_with('-')) {
            continue;
        }
        std::size_t next = i + 1;
        while (next < runs.size() && runs[next].font == Font::Roman &&
               runs[next].text.find_first_not_of(' ') == std::string::npos) {
            ++next;
        }
        const bool argument = next < runs.size() && runs[next].font == Font::Italic;
        options.emplace_back(testsupport::withoutOuterSpaces(runs[i].text),
                             argument ? testsupport::withoutOuterSpaces(runs[next].text) : "");
    }
    return options;
}

// The entries of the OPTIONS section, each naming one option in its tag.
std::set<Listed> optionsInManual() {
    std::set<Listed> listed;
    for (const testsupport::ManualParagraph* entry : manual().section("OPTIONS").tagged()) {
        const std::vector<Listed> named = optionsIn(entry->tag);
        if (named.size() != 1) {
            throw std::runtime_error("an OPTIONS entry that names no option, or several: " +
                                     entry->tag.plain());
        }
        listed.insert(named.front());
    }
    return listed;
}

// Frames keep coming: the picture changes within a generous time.
void expectTurning(const e2e::Viewer& viewer) {
    EXPECT_NO_THROW(viewer.changed(viewer.screenshot(), e2e::SHAPE_AREA));
}

void expectFixedPlace(const e2e::Viewer& viewer) {
    const testsupport::Geometry g = testsupport::windowGeometry(viewer.display(), viewer.window());
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 350);
    EXPECT_EQ(g.height, 350);
}

// Escape on the window; the viewer ends with its report, the credits and status 1.
void expectQuitsOnEscape(e2e::Viewer& viewer) {
    const std::string out = viewer.quitWithEscape();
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
    expectFixedPlace(viewer);
    expectTurning(viewer);
    expectQuitsOnEscape(viewer);
    EXPECT_EQ(viewerErrors(viewer.process().collectStderr()), "");
}

void asUsual(const std::vector<std::string>& options) {
    e2e::Viewer viewer(e2e::command(options));
    expectRunsAsUsual(viewer);
}

void displayElsewhere() {
    // DISPLAY names one server, the option the viewer's own: the window shows
    // on the second.
    testsupport::XServer fromEnvironment;
    e2e::ViewerOptions options;
    options.environment = {"DISPLAY=" + fromEnvironment.display()};
    options.displayOption = true;
    e2e::Viewer viewer(options);
    EXPECT_EQ(testsupport::windowTitle(viewer.display(), viewer.window()), e2e::TITLE);
    EXPECT_TRUE(
        testsupport::findWindows(fromEnvironment.display(), testsupport::exactName(e2e::TITLE))
            .empty());
    expectRunsAsUsual(viewer);
}

void geometryIgnored() {
    asUsual({"-geometry", "500x400+10+20"}); // asUsual checks the size and place
}

void iconicHint() {
    // With no window manager to iconify it, the window is shown as usual; the
    // request is in its hints for a window manager to read.
    e2e::Viewer viewer(e2e::command({"-iconic"}));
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
    std::vector<std::string> argv = e2e::command({"-direct"});
    argv.insert(argv.begin(), {"env", "LIBGL_ALWAYS_INDIRECT=1"});
    const testsupport::CommandResult run = runCommand(argv, indirectOnly.display());
    EXPECT_TRUE(run.status.exited) << "ended by " << testsupport::endedBy(run.status);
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
        runCommand(e2e::command({"-indirect"}), server.display());
    EXPECT_TRUE(run.status.exited) << "ended by " << testsupport::endedBy(run.status);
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

// The options a part of the manual lists against those the rows try, both ways.
void expectListsTheOptionsTried(const std::string& where, const std::set<Listed>& listed) {
    ASSERT_FALSE(listed.empty()) << "no option found in " << where;
    std::set<Listed> tried;
    for (const Row& row : ROWS) {
        tried.emplace(row.option, row.argument);
    }
    for (const Listed& option : listed) {
        EXPECT_TRUE(tried.contains(option)) << where << " lists " << option.first << " "
                                            << option.second << ", which no row here tries";
    }
    for (const Listed& option : tried) {
        EXPECT_TRUE(listed.contains(option))
            << "a row tries " << option.first << " " << option.second << ", which " << where
            << " does not list";
    }
}

TEST(ManualOptions, TheManualListsExactlyTheOptionsTriedHere) {
    expectListsTheOptionsTried("OPTIONS", optionsInManual());
    // SYNOPSIS lists the same, each with its argument.
    const std::vector<Listed> synopsis =
        optionsIn(manual().section("SYNOPSIS").paragraphs.at(0).body);
    expectListsTheOptionsTried("SYNOPSIS", {synopsis.begin(), synopsis.end()});
    EXPECT_EQ(std::set<Listed>(synopsis.begin(), synopsis.end()).size(), synopsis.size())
        << "SYNOPSIS lists an option twice";
    // And an option named in passing anywhere, "see -direct", is one of them.
    std::set<std::string> tried;
    for (const Row& row : ROWS) {
        tried.insert(row.option);
    }
    for (const testsupport::ManualSection& section : manual().sections) {
        for (const testsupport::ManualParagraph& paragraph : section.paragraphs) {
            for (const testsupport::RoffText* text : {&paragraph.tag, &paragraph.body}) {
                for (const Listed& named : optionsIn(*text)) {
                    EXPECT_TRUE(tried.contains(named.first))
                        << section.name << " names " << named.first
                        << ", which no row here tries: " << text->plain();
                }
            }
        }
    }
}

TEST(ManualOptions, IconicStartsIconifiedUnderAWindowManager) {
    e2e::ViewerOptions options;
    options.argv = e2e::command({"-iconic"});
    options.desktop = e2e::Desktop::Openbox;
    options.awaitWindow = false;
    e2e::Viewer viewer(options);
    const std::string& display = viewer.display();
    // The window exists but is not shown, so look for it among all windows.
    std::string window;
    const auto iconified = [&] {
        std::istringstream ids(
            runCommand({"xdotool", "search", "--name", testsupport::exactName(e2e::TITLE)}, display)
                .out);
        std::getline(ids, window);
        return !window.empty() && runCommand({"xprop", "-id", window, "WM_STATE"}, display)
                                          .out.find("window state: Iconic") != std::string::npos;
    };
    ASSERT_TRUE(testsupport::waitUntil(iconified, options.patience, 50ms))
        << "the window manager did not iconify the window";
    EXPECT_NE(runCommand({"xwininfo", "-id", window}, display).out.find("Map State: IsUnMapped"),
              std::string::npos);
    EXPECT_TRUE(testsupport::findWindows(display, testsupport::exactName(e2e::TITLE)).empty());

    // Brought back, it shows turning frames and quits on Escape as usual.
    testsupport::xdotool(display, {"windowactivate", "--sync", window});
    viewer.awaitWindow();
    EXPECT_EQ(viewer.window(), window);
    expectTurning(viewer);
    expectQuitsOnEscape(viewer);
}

// The key USAGE names: in bold, with the word "key" after it ("The Escape key
// also ..."), an X key name such as xdotool takes.
std::string keyInUsage() {
    for (const testsupport::ManualParagraph& paragraph : manual().section("USAGE").paragraphs) {
        const auto& runs = paragraph.body.runs;
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            if (runs[i].font == testsupport::Font::Bold && runs[i + 1].text.starts_with(" key")) {
                return testsupport::withoutOuterSpaces(runs[i].text);
            }
        }
    }
    throw std::runtime_error("USAGE names no key");
}

// A way for the viewer to end that the manual speaks of: the words by which
// EXIT STATUS names it, and the end brought about, with what it says it leaves
// (the credits, or GLUT's message).
struct Ending {
    std::string words;
    std::function<testsupport::ExitStatus()> bringAbout;
};

// Quitting by the user: the credits last on standard output.
testsupport::ExitStatus quitting(const std::function<void(e2e::Viewer&)>& quit) {
    e2e::Viewer viewer(e2e::command());
    quit(viewer);
    const testsupport::ExitStatus status = viewer.waitForExit();
    const std::string out = viewer.process().collectStdout();
    EXPECT_TRUE(out.ends_with(e2e::CREDITS)) << "standard output:\n" << out;
    return status;
}

// A start that GLUT gives up: its own message on standard error, no report.
testsupport::ExitStatus failedStart(const std::vector<std::string>& argv,
                                    const std::string& display) {
    const testsupport::CommandResult run = runCommand(argv, display);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("freeglut ("), std::string::npos) << run.err;
    return run.status;
}

std::vector<Ending> endings() {
    const std::string key = keyInUsage();
    return {
        {"the menu",
         [] { return quitting([](e2e::Viewer& viewer) { viewer.choose({"Exit (esc)"}); }); }},
        {"the " + key + " key",
         [key] { return quitting([&key](e2e::Viewer& viewer) { viewer.key(key); }); }},
        {"no display", [] { return failedStart(e2e::command(), ""); }},
        {"no OpenGL context",
         [] {
             // The tests' Xvfb offers no indirect context (indirectRefused).
             const testsupport::XServer server;
             return failedStart(e2e::command({"-indirect"}), server.display());
         }},
    };
}

// Each way to end gives the status whose entry in EXIT STATUS names it, and
// every status listed there is one the viewer ends with; a status the manual
// states anywhere ("ends with status 1") is one of those listed.
TEST(ManualOptions, ExitStatusesAreThoseTheViewerEndsWith) {
    std::map<std::string, std::string> listed; // status: what its entry says
    for (const testsupport::ManualParagraph* entry : manual().section("EXIT STATUS").tagged()) {
        listed[entry->tag.plain()] = entry->body.plain();
    }
    ASSERT_FALSE(listed.empty()) << "EXIT STATUS lists no status";
    std::set<std::string> seen;
    for (const Ending& ending : endings()) {
        SCOPED_TRACE("the viewer ended by " + ending.words);
        const testsupport::ExitStatus status = ending.bringAbout();
        ASSERT_TRUE(status.exited) << "ended by " << testsupport::endedBy(status);
        const std::string code = std::to_string(status.code);
        seen.insert(code);
        ASSERT_TRUE(listed.contains(code)) << "with status " << code << ", which EXIT STATUS "
                                           << "does not list";
        EXPECT_NE(listed[code].find(ending.words), std::string::npos)
            << "EXIT STATUS's entry for " << code << " does not name \"" << ending.words
            << "\": " << listed[code];
    }
    for (const auto& [code, text] : listed) {
        EXPECT_TRUE(seen.contains(code)) << "EXIT STATUS lists " << code << ", with which no "
                                         << "way to end here ends: " << text;
    }
    const std::string page = manual().plain();
    static const std::regex stated(R"(status (\d+))");
    for (auto match = std::sregex_iterator(page.begin(), page.end(), stated);
         match != std::sregex_iterator(); ++match) {
        EXPECT_TRUE(listed.contains((*match)[1]))
            << "the manual says \"" << match->str() << "\", which EXIT STATUS does not list";
    }
}

// The variables ENVIRONMENT lists, each with what the manual says it does tried.
const struct Variable {
    const char* name;
    void (*check)();
} VARIABLES[] = {
    // The window shows on the server DISPLAY names, the tests' environment having
    // none (-display's row tries the option over it).
    {"DISPLAY",
     [] {
         e2e::Viewer viewer(e2e::command()); // on its own server, named by DISPLAY
         expectRunsAsUsual(viewer);
     }},
};

TEST(ManualOptions, EnvironmentListsTheVariablesTheViewerReads) {
    std::set<std::string> listed;
    for (const testsupport::ManualParagraph* entry : manual().section("ENVIRONMENT").tagged()) {
        listed.insert(entry->tag.plain());
    }
    std::set<std::string> tried;
    for (const Variable& variable : VARIABLES) {
        tried.insert(variable.name);
    }
    EXPECT_EQ(listed, tried) << "ENVIRONMENT's entries against the variables tried here";
    for (const Variable& variable : VARIABLES) {
        SCOPED_TRACE(variable.name);
        variable.check();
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
