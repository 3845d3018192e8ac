// The built viewer running on a private Xvfb, driven the way a person would:
// looking at its window, pressing keys and choosing entries of its menu.
#pragma once

#include "image.h"
#include "process.h"
#include "xserver.h"
#include "xtools.h"

#include <memory>
#include <string>
#include <vector>

namespace e2e {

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

class Viewer {
  public:
    // Starts the built viewer, or another command line such as an installed copy.
    explicit Viewer(std::vector<std::string> argv = {QUELVANE_BINARY});

    const std::string& display() const { return server_.display(); }
    const std::string& window() const { return window_; }
    testsupport::Child& process() { return *process_; }

    // A picture of the window showing a drawn frame.
    testsupport::Image screenshot() const;
    void key(const std::string& keysym) const; // xdotool key names: Escape, q, Return, Up
    // Opens the menu with the right button and chooses an entry by its labels,
    // for example {"Geometric Object", "Teapot"}.
    void choose(const std::vector<std::string>& path) const;
    bool running() { return process_->running(); }
    // Waits for the end; fails the test if the viewer does not end in time.
    testsupport::ExitStatus waitForExit();

  private:
    testsupport::XServer server_;
    std::unique_ptr<testsupport::Child> process_;
    std::string window_;
};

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
