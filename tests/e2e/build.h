// Which build of the viewer the end-to-end tests drive: the host's own, or one for
// another platform run through its runtime (Wine, qemu), as its row in the table
// of builds in tests/CMakeLists.txt describes it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
    // The viewer's command line, a runtime in front of a foreign program, such as
    // {"/usr/lib/wine/wine64", ".../quelvane.exe"}; and the GL probe's likewise.
    std::vector<std::string> command;
    std::vector<std::string> probe;
    // NAME=VALUE entries for the viewer's environment (Wine's quiet settings).
    std::vector<std::string> environment;
    // Whether the console gets "\r\n" for every "\n": a Windows C runtime's text mode.
    bool crlfLines = false;
    // The most any one wait for the viewer may take: for its window, a frame, a
    // changed picture, a menu or its end. Wine and emulation take longer.
    std::chrono::milliseconds patience{};
    // The desktops its tests run on, the first for the tests that name none: the
    // tests over desktops are instantiated for these alone.
    std::vector<Desktop> desktops;
    // Where the window manager's frame of the window lands: where the program
    // asked for, or, under Wine, where a Windows window's frame at that place
    // leaves its client area, which the X frame then surrounds. That depends on
    // the frame metrics of Wine's own (its versions differ), so it may lie up to
    // frameReach pixels right of and below the corner.
    int frameX = 0;
    int frameY = 0;
    int frameReach = 0;
    // Whether standard output into a pipe waits in the C runtime's buffer until
    // the program ends (glibc), or goes out as it is written (Windows').
    bool pipeBuffered = true;
    // Keys that the platform itself takes before any program sees them, as
    // xdotool names them: Windows closes the window on alt+F4.
    std::vector<std::string> systemKeys;
    // A booted Wine prefix that each viewer gets a copy of; empty but for Windows.
    std::filesystem::path winePrefixTemplate;
    std::string wineServer;
    // The command that, started while the viewer runs in its prefix, prints
    // "holding" and then "exit CODE", the exit code that Windows reports for
    // it; empty but for Windows.
    std::vector<std::string> exitCode;
};

// The build this test program drives, read once from the description that CMake
// writes for it (BUILD_DESCRIPTION, a file of one "key value" a line; keys that
// take several values, command, probe, environment, desktop, system-key and
// exit-code, come once for each).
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
