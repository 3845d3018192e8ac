// Which build of the viewer the end-to-end tests drive: the host's own, or one for
// another platform run through what runs it there, as its row in the table of
// builds describes it (quelvane_e2e_build, tests/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

// What runs on the private X server besides the viewer: nothing, so that no
// window is reparented and the keyboard follows the pointer, or Openbox, which
// puts the window in a decorated frame and gives it the focus. A test on a
// desktop is named after it, Suite.Test/Bare or Suite.Test/Openbox (desktopName).
enum class Desktop { Bare, Openbox };

struct Build {
    std::string name;
    // The viewer's command line, with what runs a foreign program in front of it
    // (an emulator, say); and the GL probe's likewise.
    std::vector<std::string> command;
    std::vector<std::string> probe;
    // NAME=VALUE entries for the viewer's environment.
    std::vector<std::string> environment;
    // Whether the console gets "\r\n" for every "\n", as a C runtime's text mode gives.
    bool crlfLines = false;
    // The most any one wait for the viewer may take: for its window, a frame, a
    // changed picture, a menu or its end. A foreign platform's takes longer.
    std::chrono::milliseconds patience{};
    // The desktops its tests run on, the first for the tests that name none: the
    // tests over desktops are instantiated for these alone.
    std::vector<Desktop> desktops;
    // Where the window manager's frame of the window lands: where the program
    // asked for, or up to frameReach pixels right of and below it, where the
    // platform puts the window inside a frame of its own at that place first
    // (its row says why).
    int frameX = 0;
    int frameY = 0;
    int frameReach = 0;
    // Whether standard output into a pipe waits in the C runtime's buffer until
    // the program ends (glibc's), or goes out as it is written.
    bool pipeBuffered = true;
    // Keys that the platform itself takes before any program sees them, as
    // xdotool names them.
    std::vector<std::string> systemKeys;
};

// The build this test program drives, read once from the description that CMake
// writes for it (BUILD_DESCRIPTION, a file of one "key value" a line; keys that
// take several values, command, probe, environment, desktop and system-key,
// come once for each).
const Build& build();
extern const char* const BUILD_DESCRIPTION;

// The name a test on that desktop carries, and the words that say where it ran.
std::string desktopName(const testing::TestParamInfo<Desktop>& info);
void PrintTo(Desktop desktop, std::ostream* out);

// The text as the build's program writes it on its console.
std::string consoleText(const std::string& text);

// The build's command line with more arguments after the program's.
std::vector<std::string> command(const std::vector<std::string>& arguments);

} // namespace e2e
