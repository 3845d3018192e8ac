// Starting the viewer, and driving its menu through the menu windows GLUT shows.
#include "viewer_process.h"

#include "view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

using namespace std::chrono_literals;

const std::vector<std::string>& entriesOf(const std::string& label) {
    if (label == "Mode") {
        return MODE_MENU;
    }
    if (label == "Geometric Object") {
        return SHAPE_MENU;
    }
    throw std::invalid_argument(label + " opens no sub-menu");
}

// GLUT shows every open menu as a window of its own with this name.
std::vector<std::string> menuWindows(const std::string& display) {
    return testsupport::findWindows(display, testsupport::exactName("freeglut menu"));
}

std::string waitForNewMenu(const std::string& display, const std::vector<std::string>& known) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& id : menuWindows(display)) {
            if (std::find(known.begin(), known.end(), id) == known.end()) {
                return id;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("no menu opened");
}

// The middle of entry `index` of a menu window holding `count` entries of equal height.
std::pair<int, int> entryCentre(const testsupport::Geometry& menu, std::size_t index,
                                std::size_t count) {
    const double height = static_cast<double>(menu.height) / static_cast<double>(count);
    return {menu.x + menu.width / 2,
            menu.y + static_cast<int>(height * (static_cast<double>(index) + 0.5))};
}

std::size_t indexOf(const std::vector<std::string>& entries, const std::string& label) {
    const auto it = std::find(entries.begin(), entries.end(), label);
    if (it == entries.end()) {
        throw std::invalid_argument("no menu entry " + label);
    }
    return static_cast<std::size_t>(it - entries.begin());
}

} // namespace

Viewer::Viewer(std::vector<std::string> argv) {
    process_ = std::make_unique<testsupport::Child>(argv, server_.display());
    window_ = testsupport::waitForWindow(server_.display(), testsupport::exactName(TITLE));
    screenshot(); // mapped is not drawn yet: wait for a first frame
}

testsupport::Image Viewer::screenshot() const {
    // Until the next swap a window that was just shown or exposed again holds only
    // its background: every drawn frame has all three lines of the overlay.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        testsupport::Image shot = testsupport::grabWindow(display(), window_);
        if (lineText(shot, Line::Mode).count > 0 && lineText(shot, Line::Name).count > 0 &&
            lineText(shot, Line::Counter).count > 0) {
            return shot;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the viewer shows no drawn frame");
        }
        std::this_thread::sleep_for(20ms);
    }
}

void Viewer::key(const std::string& keysym) const {
    // With no window manager the keyboard follows the pointer: put it on the window.
    const testsupport::Geometry win = testsupport::windowGeometry(display(), window_);
    testsupport::xdotool(display(), {"mousemove", std::to_string(win.x + win.width / 2),
                                     std::to_string(win.y + win.height / 2)});
    testsupport::xdotool(display(), {"key", keysym});
}

void Viewer::choose(const std::vector<std::string>& path) const {
    const testsupport::Geometry win = testsupport::windowGeometry(display(), window_);
    // Open the main menu from the upper left of the window, so it fits on the screen.
    testsupport::xdotool(display(),
                         {"mousemove", std::to_string(win.x + 40), std::to_string(win.y + 40)});
    std::vector<std::string> known = menuWindows(display());
    testsupport::xdotool(display(), {"click", "3"});
    std::string menu = waitForNewMenu(display(), known);

    const std::vector<std::string>* entries = &MAIN_MENU;
    for (std::size_t step = 0; step < path.size(); ++step) {
        known.push_back(menu);
        const testsupport::Geometry geometry = testsupport::windowGeometry(display(), menu);
        const auto [x, y] = entryCentre(geometry, indexOf(*entries, path[step]), entries->size());
        testsupport::xdotool(display(), {"mousemove", std::to_string(x), std::to_string(y)});
        if (step + 1 < path.size()) {
            menu = waitForNewMenu(display(), known); // resting on an entry opens its sub-menu
            entries = &entriesOf(path[step]);
        } else {
            std::this_thread::sleep_for(150ms);
            testsupport::xdotool(display(), {"click", "1"});
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!menuWindows(display()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(200ms); // a few frames that show the choice
}

testsupport::ExitStatus Viewer::waitForExit() {
    const std::optional<testsupport::ExitStatus> status = process_->wait(10s);
    if (!status) {
        ADD_FAILURE() << "the viewer did not end";
        return {false, 0};
    }
    return *status;
}

testsupport::Box lineBox(Line line) {
    const double heights[] = {-2.2, -2.4, -2.6};
    const int baseline = static_cast<int>(
        std::lround(testsupport::projectToWindow({1.0, heights[static_cast<int>(line)], -5.0}).y));
    const int left = static_cast<int>(std::lround(testsupport::projectToWindow({1.0, 0, -5.0}).x));
    return {left - 4, baseline - 6, 349, baseline};
}

testsupport::Footprint lineText(const testsupport::Image& image, Line line) {
    return testsupport::footprint(image, testsupport::isOverlayColour, lineBox(line));
}

double cellWidth() {
    // 104.76 font units a character, scaled by 0.0015, at depth 5.
    return testsupport::projectToWindow({1.0 + 104.76 * 0.0015, 0, -5.0}).x -
           testsupport::projectToWindow({1.0, 0, -5.0}).x;
}

std::vector<std::uint8_t> region(const testsupport::Image& image, testsupport::Box box) {
    std::vector<std::uint8_t> pixels;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            const testsupport::Rgb c = image.at(x, y);
            pixels.insert(pixels.end(),
                          {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                           static_cast<std::uint8_t>(c.b)});
        }
    }
    return pixels;
}

} // namespace e2e
