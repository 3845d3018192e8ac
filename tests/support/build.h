// Which build of the viewer the end-to-end tests drive: the host's own, or one for
// another platform run through what runs it there, as its row in the table of
// builds describes it (quelvane_e2e_row, tests/support/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class Runtime;

// What runs on the private X server besides the viewer: nothing, so that no
// window is reparented and the keyboard follows the pointer, or Openbox, which
// puts the window in a decorated frame and gives it the focus. A test on a
// desktop is named after it, Suite.Test/Bare or Suite.Test/Openbox (desktopName).
enum class Desktop { Bare, Openbox };

// What the console gets for every "\n": the same, or "\r\n", as a C runtime's
// text mode gives.
enum class LineEnds { LF, CRLF };

// Whether standard output into a pipe waits in the C runtime's buffer until the
// program ends (glibc's), or goes out as it is written.
enum class Pipe { Buffered, Unbuffered };

// One row of the table of builds. CMake writes each row as a constant of this
// type, with the names of its columns (quelvane_e2e_row), and the compiler
// checks it: a column of no such name, a word of no such value, or a row
// without what every build states (complete, below) does not compile.
struct Build {
    std::string_view name{};
    // The viewer's command line, with what runs a foreign program in front of it
    // (an emulator, say); and the GL probe's likewise.
    std::span<const std::string_view> command{};
    std::span<const std::string_view> probe{};
    // NAME=VALUE entries for the viewer's environment.
    std::span<const std::string_view> environment{};
    LineEnds lineEnds = LineEnds::LF;
    Pipe pipe = Pipe::Buffered;
    // The most any one wait for the viewer may take: for its window, a frame, a
    // changed picture, a menu or its end. A foreign platform's takes longer.
    std::chrono::seconds patience{};
    // The desktops its tests run on, the first for the tests that name none: the
    // tests over desktops are instantiated for these alone.
    std::span<const Desktop> desktops{};
    // Where the window manager's frame of the window lands: where the program
    // asked for, or up to frameReach pixels right of and below it, where the
    // platform puts the window inside a frame of its own at that place first
    // (its row says why).
    int frameX = 0;
    int frameY = 0;
    int frameReach = 0;
    // Keys that the platform itself takes before any program sees them, as
    // xdotool names them.
    std::span<const std::string_view> systemKeys{};
    // What the host's build alone has, for the tests that only it runs
    // (HOST_ONLY_TESTS): the manual page it installs, the program that asks GLX
    // about another program's window, and the program that starts a viewer of
    // the build and waits to be killed. Empty in the other rows.
    std::string_view manualPage{};
    std::string_view windowVisualProbe{};
    std::string_view abandonedViewer{};
    // What runs the build's program besides the program, around each viewer
    // (runtime.h).
    std::unique_ptr<Runtime> (*startRuntime)() = nullptr;
};

// What every row states beside its runtime, which CMake always names.
constexpr bool complete(const Build& row) {
    return !row.name.empty() && !row.command.empty() && !row.probe.empty() &&
           !row.desktops.empty() && row.patience.count() > 0;
}

// The build this test program drives: the row that CMake wrote for it.
const Build& build();

// The row's words as the kit's command lines and environments take them.
std::vector<std::string> strings(std::span<const std::string_view> words);

// The name a test on that desktop carries, and the words that say where it ran.
std::string desktopName(const testing::TestParamInfo<Desktop>& info);
void PrintTo(Desktop desktop, std::ostream* out);

// The text as the build's program writes it on its console.
std::string consoleText(const std::string& text);

// The build's command line, with more arguments after the program's.
std::vector<std::string> command(const std::vector<std::string>& arguments = {});

} // namespace e2e
