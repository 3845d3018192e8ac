// The built viewer running on a private Xvfb, driven the way a person would:
// looking at its window, pressing keys and choosing entries of its menu.
#pragma once

#include "image.h"
#include "openbox.h"
#include "process.h"
#include "xserver.h"
#include "xtools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {

// What runs on the private X server besides the viewer: nothing, so that no
// window is reparented and the keyboard follows the pointer, or Openbox, which
// puts the window in a decorated frame and gives it the focus.
enum class Desktop { Bare, Openbox };
inline constexpr Desktop DESKTOPS[] = {Desktop::Bare, Desktop::Openbox};
// Names the instances of a test run on each desktop: Suite.Test/Bare, Suite.Test/Openbox.
std::string desktopName(const testing::TestParamInfo<Desktop>& info);
void PrintTo(Desktop desktop, std::ostream* out);

inline constexpr const char* TITLE = "Quelvane (Brastel Ondrel)";
inline constexpr const char* CREDITS =
    "\nAuteur: Ondrel Brastel\nhttps://ondrel-brastel.example.org/\n";

// The menu tree as the user sees it, top to bottom.
inline const std::vector<std::string> MAIN_MENU{"Mode", "Geometric Object", "Antialiasing on/off",
                                                "Exit (esc)"};
inline const std::vector<std::string> MODE_MENU{"Solid", "Wireframe"};
inline const std::vector<std::string> SHAPE_MENU{"Cube",        "Sphere",       "Cone",
                                                 "Torus",       "Dodecahedron", "Octahedron",
                                                 "Tetrahedron", "Icosahedron",  "Teapot"};

// What a viewer run may need beyond its command line: entries for its environment,
// and more time for every wait below, for a program that runs slower than the
// machine's own, such as one under an emulator.
struct ViewerOptions {
    std::vector<std::string> environment; // NAME=VALUE, replacing or adding to the test's
    double deadlineScale = 1.0;           // every deadline multiplied by this
};

// Every wait below ends with a failure of the test, saying what did not happen,
// long before the test's own timeout; and the viewer, its window manager and its
// X server end with the Viewer, or with the test process if that is killed.
class Viewer {
  public:
    // Starts the built viewer, or another command line such as an installed copy,
    // and returns once its window shows a drawn frame (and, under a window
    // manager, has the focus).
    explicit Viewer(std::vector<std::string> argv = {QUELVANE_BINARY});
    explicit Viewer(Desktop desktop);
    Viewer(std::vector<std::string> argv, Desktop desktop);
    Viewer(std::vector<std::string> argv, Desktop desktop, ViewerOptions options);

    const std::string& display() const { return server_.display(); }
    const std::string& window() const { return window_; }
    testsupport::Child& process() { return *process_; }
    Desktop desktop() const { return desktop_; }
    // Every process started for this viewer: the X server, the window manager
    // if there is one, and the viewer itself.
    std::vector<pid_t> processes() const;

    // A picture of the window showing a drawn frame.
    testsupport::Image screenshot() const;
    // The next picture whose pixels within the area differ from the given one's;
    // throws if none comes within a generous deadline.
    // With a test of the pixels, only a change in which pixels pass it counts.
    testsupport::Image changed(const testsupport::Image& since, testsupport::Box area,
                               bool (*test)(testsupport::Rgb) = nullptr) const;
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
    // Waits for the end; fails the test if the viewer does not end in time.
    testsupport::ExitStatus waitForExit();
    // Expects the end that quitting brings: the credits last on standard output
    // and exit status 1. Returns all the viewer wrote on standard output.
    std::string expectQuitWithCredits();
    // Presses Escape and expects that end.
    std::string quitWithEscape();

  private:
    Desktop desktop_;
    double deadlineScale_ = 1.0;
    testsupport::XServer server_;
    std::unique_ptr<testsupport::Openbox> windowManager_;
    std::unique_ptr<testsupport::Child> process_;
    std::string window_;
};

// The same for a viewer started by other means, whose window is known: one on
// another display than a Viewer's own, or one whose window was not shown at once.
// The last argument multiplies their deadlines, as ViewerOptions::deadlineScale does.
testsupport::Image drawnFrame(const std::string& display, const std::string& window,
                              testsupport::Child& viewer, double deadlineScale = 1.0);
testsupport::Image changedFrame(const std::string& display, const std::string& window,
                                testsupport::Child& viewer, const testsupport::Image& since,
                                testsupport::Box area, bool (*test)(testsupport::Rgb) = nullptr,
                                double deadlineScale = 1.0);
testsupport::ExitStatus waitForExit(testsupport::Child& viewer, double deadlineScale = 1.0);
std::string expectQuitWithCredits(testsupport::Child& viewer, double deadlineScale = 1.0);

// The overlay's lines, top to bottom: mode, shape name, counter.
enum class Line { Mode, Name, Counter };
// The rows just above a line's baseline, where no other line's descenders reach,
// from the baselines' eye-space heights (-2.2, -2.4, -2.6 at depth 5) and the view.
testsupport::Box lineBox(Line line);
// The text pixels of one line.
testsupport::Footprint lineText(const testsupport::Image& image, Line line);
// One character cell of the overlay's mono-spaced font, in pixels.
double cellWidth();

// The pixels of one rectangle, to compare between two pictures.
std::vector<std::uint8_t> region(const testsupport::Image& image, testsupport::Box box);

} // namespace e2e
