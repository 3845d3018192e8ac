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

constexpr int WINDOW_SIZE = 350; // the viewer's window is square, and never resized

std::chrono::milliseconds scaled(std::chrono::milliseconds deadline, double scale) {
    return std::chrono::milliseconds(
        std::llround(static_cast<double>(deadline.count()) * std::max(scale, 1.0)));
}

// "10 s", for the messages of waits that ran out.
std::string seconds(std::chrono::milliseconds span) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
}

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

std::string waitForNewMenu(const std::string& display, const std::vector<std::string>& known,
                           double scale) {
    const auto limit = scaled(10s, scale);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& id : menuWindows(display)) {
            if (std::find(known.begin(), known.end(), id) == known.end()) {
                return id;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("no menu opened within " + seconds(limit));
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

// Whether a menu window shows the entry `index` of `count` highlighted: GLUT
// paints the entry under the pointer on a background of its own, so its left
// margin differs from the margins of all the other entries, which agree. A menu
// that is mapped but not drawn yet is black throughout.
bool highlighted(const testsupport::Image& menu, std::size_t index, std::size_t count) {
    const double height = static_cast<double>(menu.height) / static_cast<double>(count);
    auto margin = [&](std::size_t entry) {
        return menu.at(3, static_cast<int>(height * (static_cast<double>(entry) + 0.5)));
    };
    auto same = [](testsupport::Rgb a, testsupport::Rgb b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    const testsupport::Rgb mine = margin(index);
    const testsupport::Rgb other = margin(index == 0 ? 1 : 0);
    if (testsupport::isBlack(mine) || same(mine, other)) {
        return false;
    }
    for (std::size_t entry = 0; entry < count; ++entry) {
        if (entry != index && !same(margin(entry), other)) {
            return false;
        }
    }
    return true;
}

void waitForHighlight(const std::string& display, const std::string& menu, std::size_t index,
                      std::size_t count, const std::string& label, double scale) {
    const auto limit = scaled(10s, scale);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!highlighted(testsupport::grabWindow(display, menu), index, count)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the menu entry " + label + " was not highlighted within " +
                                     seconds(limit) + " of pointing at it");
        }
        std::this_thread::sleep_for(20ms);
    }
}

bool samePixels(const testsupport::Image& a, const testsupport::Image& b, testsupport::Box area,
                bool (*test)(testsupport::Rgb)) {
    if (test == nullptr) {
        return region(a, area) == region(b, area);
    }
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (test(a.at(x, y)) != test(b.at(x, y))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::string desktopName(const testing::TestParamInfo<Desktop>& info) {
    return info.param == Desktop::Openbox ? "Openbox" : "Bare";
}

void PrintTo(Desktop desktop, std::ostream* out) {
    *out << (desktop == Desktop::Openbox ? "Openbox" : "a bare X server");
}

Viewer::Viewer(std::vector<std::string> argv) : Viewer(std::move(argv), Desktop::Bare) {}

Viewer::Viewer(Desktop desktop) : Viewer({QUELVANE_BINARY}, desktop) {}

Viewer::Viewer(std::vector<std::string> argv, Desktop desktop)
    : Viewer(std::move(argv), desktop, ViewerOptions{}) {}

Viewer::Viewer(std::vector<std::string> argv, Desktop desktop, ViewerOptions options)
    : desktop_(desktop), deadlineScale_(options.deadlineScale) {
    if (desktop_ == Desktop::Openbox) {
        windowManager_ = std::make_unique<testsupport::Openbox>(server_.display());
    }
    testsupport::ChildOptions child;
    child.display = server_.display();
    child.environment = std::move(options.environment);
    process_ = std::make_unique<testsupport::Child>(argv, child);
    try {
        window_ = testsupport::waitForWindow(server_.display(), testsupport::exactName(TITLE),
                                             scaled(15s, deadlineScale_));
    } catch (const std::runtime_error& e) {
        const bool ended = !process_->running();
        throw std::runtime_error(std::string(e.what()) + (ended ? "; the viewer ended" : "") +
                                 "; its errors: " + process_->collectStderr());
    }
    if (desktop_ == Desktop::Openbox) { // a new window gets the focus
        const unsigned long id = testsupport::windowNumber(window_);
        const auto limit = scaled(10s, deadlineScale_);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (testsupport::activeWindow(display()) != id) {
            if (std::chrono::steady_clock::now() >= deadline) {
                throw std::runtime_error("Openbox did not make the viewer's window active in " +
                                         seconds(limit));
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    screenshot(); // mapped is not drawn yet: wait for a first frame
}

std::vector<pid_t> Viewer::processes() const {
    std::vector<pid_t> pids{server_.pid()};
    if (windowManager_) {
        pids.push_back(windowManager_->pid());
    }
    pids.push_back(process_->pid());
    return pids;
}

testsupport::Image drawnFrame(const std::string& display, const std::string& window,
                              testsupport::Child& viewer, double deadlineScale) {
    // Until the next swap a window that was just shown or exposed again holds only
    // its background: every drawn frame has all three lines of the overlay. While
    // the window is being mapped a grab can also come back smaller than it.
    const auto limit = scaled(20s, deadlineScale);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        testsupport::Image shot;
        try {
            shot = testsupport::grabWindow(display, window);
        } catch (const std::runtime_error&) {
            if (viewer.running()) {
                throw;
            }
            const testsupport::ExitStatus status = *viewer.wait(0ms);
            throw std::runtime_error(
                std::string("the viewer ended (") + (status.exited ? "exit status " : "signal ") +
                std::to_string(status.code) + ") while a picture of it was awaited");
        }
        if (shot.width == WINDOW_SIZE && shot.height == WINDOW_SIZE &&
            lineText(shot, Line::Mode).count > 0 && lineText(shot, Line::Name).count > 0 &&
            lineText(shot, Line::Counter).count > 0) {
            return shot;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the viewer showed no drawn frame within " + seconds(limit));
        }
        std::this_thread::sleep_for(20ms);
    }
}

testsupport::Image changedFrame(const std::string& display, const std::string& window,
                                testsupport::Child& viewer, const testsupport::Image& since,
                                testsupport::Box area, bool (*test)(testsupport::Rgb),
                                double deadlineScale) {
    const auto limit = scaled(15s, deadlineScale);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        testsupport::Image shot = drawnFrame(display, window, viewer, deadlineScale);
        if (!samePixels(shot, since, area, test)) {
            return shot;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the picture did not change within " + seconds(limit));
        }
        std::this_thread::sleep_for(10ms);
    }
}

testsupport::ExitStatus waitForExit(testsupport::Child& viewer, double deadlineScale) {
    const auto limit = scaled(10s, deadlineScale);
    const std::optional<testsupport::ExitStatus> status = viewer.wait(limit);
    if (!status) {
        ADD_FAILURE() << "the viewer did not end within " << seconds(limit);
        return {false, 0};
    }
    return *status;
}

std::string expectQuitWithCredits(testsupport::Child& viewer, double deadlineScale) {
    const testsupport::ExitStatus status = waitForExit(viewer, deadlineScale);
    EXPECT_TRUE(status.exited) << "the viewer ended by signal " << status.code;
    EXPECT_EQ(status.code, 1) << "exit status";
    const std::string out = viewer.collectStdout();
    EXPECT_TRUE(out.ends_with(CREDITS)) << "standard output:\n" << out;
    return out;
}

testsupport::Image Viewer::screenshot() const {
    return drawnFrame(display(), window_, *process_, deadlineScale_);
}

testsupport::Image Viewer::changed(const testsupport::Image& since, testsupport::Box area,
                                   bool (*test)(testsupport::Rgb)) const {
    return changedFrame(display(), window_, *process_, since, area, test, deadlineScale_);
}

testsupport::Image Viewer::settled() const {
    // The picture on screen now may have been swapped just before the last input
    // arrived; the frame after it may have begun before, too. A second change
    // means a frame drawn entirely after: the viewer's loop reads all waiting
    // events before it draws.
    const testsupport::Box whole{0, 0, 349, 349};
    testsupport::Image shot = screenshot();
    for (int frame = 0; frame < 2; ++frame) {
        shot = changed(shot, whole);
    }
    return shot;
}

void Viewer::keys(const std::vector<std::string>& xdotoolArgs) const {
    const testsupport::Geometry win = testsupport::windowGeometry(display(), window_);
    if (desktop_ == Desktop::Bare) {
        // With no window manager the keyboard follows the pointer: put it on the window.
        testsupport::xdotool(display(), {"mousemove", std::to_string(win.x + win.width / 2),
                                         std::to_string(win.y + win.height / 2)});
    } else {
        // The window manager gave the window the focus: keys reach it wherever the
        // pointer is, so keep the pointer well away from it.
        testsupport::xdotool(display(), {"mousemove", std::to_string(win.x + win.width + 200),
                                         std::to_string(win.y + win.height + 200)});
    }
    testsupport::xdotool(display(), xdotoolArgs);
}

void Viewer::key(const std::string& keysym) const {
    keys({"key", keysym});
}

void Viewer::choose(const std::vector<std::string>& path) const {
    const testsupport::Geometry win = testsupport::windowGeometry(display(), window_);
    // Open the main menu from the upper left of the window, so it fits on the screen.
    testsupport::xdotool(display(),
                         {"mousemove", std::to_string(win.x + 40), std::to_string(win.y + 40)});
    std::vector<std::string> known = menuWindows(display());
    testsupport::xdotool(display(), {"click", "3"});
    std::string menu = waitForNewMenu(display(), known, deadlineScale_);

    const std::vector<std::string>* entries = &MAIN_MENU;
    for (std::size_t step = 0; step < path.size(); ++step) {
        known.push_back(menu);
        const testsupport::Geometry geometry = testsupport::windowGeometry(display(), menu);
        const std::size_t index = indexOf(*entries, path[step]);
        const auto [x, y] = entryCentre(geometry, index, entries->size());
        testsupport::xdotool(display(), {"mousemove", std::to_string(x), std::to_string(y)});
        waitForHighlight(display(), menu, index, entries->size(), path[step], deadlineScale_);
        if (step + 1 < path.size()) {
            // Resting on an entry opens its sub-menu.
            menu = waitForNewMenu(display(), known, deadlineScale_);
            entries = &entriesOf(path[step]);
        } else {
            testsupport::xdotool(display(), {"click", "1"});
        }
    }
    const auto limit = scaled(10s, deadlineScale_);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!menuWindows(display()).empty()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the menus were still open " + seconds(limit) +
                                     " after choosing an entry");
        }
        std::this_thread::sleep_for(20ms);
    }
    if (path != std::vector<std::string>{"Exit (esc)"}) {
        settled(); // frames that show the choice
    }
}

testsupport::ExitStatus Viewer::waitForExit() {
    return e2e::waitForExit(*process_, deadlineScale_);
}

std::string Viewer::expectQuitWithCredits() {
    return e2e::expectQuitWithCredits(*process_, deadlineScale_);
}

std::string Viewer::quitWithEscape() {
    key("Escape");
    return expectQuitWithCredits();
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
    // Only what the picture holds: a short grab gives fewer pixels, never others.
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, image.height - 1); ++y) {
        for (int x = std::max(box.left, 0); x <= std::min(box.right, image.width - 1); ++x) {
            const testsupport::Rgb c = image.at(x, y);
            pixels.insert(pixels.end(),
                          {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                           static_cast<std::uint8_t>(c.b)});
        }
    }
    return pixels;
}

} // namespace e2e
