// The built viewer running on a private Xvfb, driven the way a person would:
// looking at its window, pressing keys and choosing entries of its menu.
#pragma once

#include "build.h"
#include "image.h"
#include "menu_tree.h"
#include "openbox.h"
#include "overlay.h"
#include "process.h"
#include "runtime.h"
#include "xserver.h"
#include "xtools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

inline constexpr const char* TITLE = "Quelvane (Brastel Ondrel)";
inline constexpr const char* CREDITS =
    "\nAuteur: Ondrel Brastel\nhttps://ondrel-brastel.example.org/\n";
// What the report prints after the driver's strings.
inline constexpr const char* KEY_HELP = "\nTouches :\n\tESC - Quitter\n";

// The menu tree as the user sees it, top to bottom.
inline const std::vector<std::string> MAIN_MENU = menutree::labels(menutree::MAIN);
inline const std::vector<std::string> MODE_MENU = menutree::labels(menutree::MODE);
inline const std::vector<std::string> SHAPE_MENU = menutree::labels(menutree::SHAPES);

// The window's pixels above the overlay, where the turning shape is.
inline constexpr testsupport::Box SHAPE_AREA{0, 0, 349, 270};

// How to start a viewer. Every field has the usual value, the build's under
// test (build.h), so a test sets only what it changes.
struct ViewerOptions {
    // The command line: the build's viewer, or an installed copy, say.
    std::vector<std::string> argv = command();
    Desktop desktop = build().desktops.front();
    // NAME=VALUE entries that replace or add to the viewer's environment, after
    // the build's own.
    std::vector<std::string> environment;
    // The X server named by "-display :N" after the arguments instead of by
    // DISPLAY, which then stays as the test's environment or `environment` has it.
    bool displayOption = false;
    // The most any one wait for the viewer may take: for its window, a frame, a
    // changed picture, a menu or its end.
    std::chrono::milliseconds patience = build().patience;
    // Whether the constructor waits for the window to show; false for a window
    // that starts hidden, such as an iconified one: then call awaitWindow.
    bool awaitWindow = true;
};

// Every wait below ends with a failure of the test, saying what did not happen,
// long before the test's own timeout; and the viewer, its window manager and its
// X server end with the Viewer, or with the test process if that is killed.
class Viewer {
  public:
    // Starts the viewer on an X server of its own and, unless told otherwise,
    // returns once its window shows a drawn frame (and, under a window manager,
    // has the focus).
    explicit Viewer(ViewerOptions options = {});
    explicit Viewer(Desktop desktop);
    explicit Viewer(std::vector<std::string> argv, Desktop desktop = build().desktops.front());
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;
    ~Viewer();

    const std::string& display() const { return server_.display(); }
    const std::string& window() const { return window_; }
    testsupport::Child& process() { return *process_; }
    Desktop desktop() const { return options_.desktop; }
    // Every process started for this viewer: the X server, the window manager
    // if there is one, the viewer itself, and what its runtime started for it.
    std::vector<pid_t> processes() const;

    // Waits until a window titled as the viewer's is shown, has the focus under
    // a window manager, and shows a drawn frame.
    void awaitWindow();
    // Expects the window's title and its 350 x 350 client area, and returns the
    // client's geometry for whatever else a test looks at.
    testsupport::Geometry expectTitleAndSize() const;
    // A picture of the window showing a drawn frame.
    testsupport::Image screenshot() const;
    // The next picture whose pixels within the area differ from the given one's;
    // throws if none comes in time.
    // With a test of the pixels, only a change in which pixels pass it counts.
    testsupport::Image changed(const testsupport::Image& since, testsupport::Box area,
                               bool (*test)(testsupport::Rgb) = nullptr) const;
    // The mean count of shape pixels over five new pictures, as the shape turns.
    double meanShapeArea() const;
    // A picture drawn after everything sent to the viewer so far has reached it:
    // two frames later than the moment of the call.
    testsupport::Image settled() const;

    void key(const std::string& keysym) const; // xdotool key names: Escape, q, Return, Up
    // Keys as xdotool arguments, for example {"type", "abc"} or {"key", "q", "F1"},
    // delivered to the window the way key() delivers them.
    void keys(const std::vector<std::string>& xdotoolArgs) const;
    // Opens the menu with the right button and chooses an entry by its labels,
    // for example {"Geometric Object", "Teapot"}; returns once the menus have
    // closed and frames drawn after the choice are on screen.
    void choose(const std::vector<std::string>& path) const;
    bool running() { return process_->running(); }
    // Waits for the end; fails the test if the viewer does not end in time, the
    // patience or the time given. The status is the one its runtime reports
    // (runtime.h), which is how its process ended unless the platform says otherwise.
    testsupport::ExitStatus waitForExit();
    testsupport::ExitStatus waitForExit(std::chrono::milliseconds patience);
    // Expects the end that quitting brings: the credits last on standard output
    // and exit status 1. Returns all the viewer wrote on standard output.
    std::string expectQuitWithCredits();
    // Presses Escape and expects that end.
    std::string quitWithEscape();

  private:
    ViewerOptions options_;
    std::unique_ptr<Runtime> runtime_; // goes after the processes that run in it
    testsupport::XServer server_;
    std::unique_ptr<testsupport::Openbox> windowManager_;
    std::unique_ptr<testsupport::Child> process_;
    std::string window_;
};

// The overlay's lines, top to bottom: mode, shape name, counter.
using Line = testsupport::OverlayLine;
// The rows just above a line's baseline, where no other line's descenders reach,
// from the overlay's left edge to the window's right.
testsupport::Box lineBox(Line line);
// The text pixels of one line.
testsupport::Footprint lineText(const testsupport::Image& image, Line line);
// The text pixels of one line, counted per character cell of the mono-spaced
// font from the overlay's left edge to the window's right, and those left of
// the first cell: what a reader of the line sees, character by character. The
// font centres each glyph in its cell, so where a cell's ink lies tells where
// the line starts.
struct CellInk {
    long before = 0;
    std::vector<long> cells;
    // Per cell, the mean column of its ink less the column of the cell's middle.
    std::vector<double> offsets;
};
CellInk lineCells(const testsupport::Image& image, Line line);

// The report the viewer must print on this display: the driver's vendor,
// renderer and version as the build's GL probe reads them, then the key help.
std::string expectedReport(const std::string& display);

// Expects what the first frames show, whatever build draws them: the solid
// orange cube left of and above the middle, and the overlay reading "Solid",
// "Cube" and a counter, each line from the overlay's edge, character by character.
void expectFirstFrame(const testsupport::Image& shot);

// The pixels of one rectangle, to compare between two pictures.
std::vector<std::uint8_t> region(const testsupport::Image& image, testsupport::Box box);

} // namespace e2e
