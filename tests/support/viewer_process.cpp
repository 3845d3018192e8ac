// Starting the viewer, and driving its menu through the menu windows GLUT shows.
#include "viewer_process.h"

#include "wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace e2e {

namespace {

using namespace std::chrono_literals;

constexpr int WINDOW_SIZE = 350; // the viewer's window is square, and never resized

using testsupport::endedBy;
using testsupport::seconds;

// What a sanitizer said when it stopped the viewer, its finding and its summary,
// or nothing. A sanitizer build ends the process on a finding of its own with
// an exit status of its own choosing, before the output it buffered is written,
// so what it found is the first thing to tell.
std::string sanitizerFinding(const std::string& errors) {
    std::string finding;
    std::size_t start = 0;
    while (start < errors.size()) {
        std::size_t end = errors.find('\n', start);
        if (end == std::string::npos) {
            end = errors.size();
        }
        const std::string_view line(errors.data() + start, end - start);
        const bool reported =
            line.find("Sanitizer") != std::string_view::npos &&
            (line.find("ERROR: ") != std::string_view::npos || line.starts_with("SUMMARY: "));
        if (reported || line.find(": runtime error: ") != std::string_view::npos) {
            finding.append(line).append("\n");
        }
        start = end + 1;
    }
    return finding;
}

// Throws where the viewer has ended: how, while what was awaited, what a
// sanitizer found and all it wrote on standard error. A wait for the viewer
// ends as soon as the viewer has, and then says so, not only that its bound
// went by: a viewer the kernel killed for memory shows no menu either.
void expectStillRunning(testsupport::Child& viewer, const std::string& awaited) {
    if (viewer.running()) {
        return;
    }
    const testsupport::ExitStatus status = *viewer.wait(0ms);
    const std::string errors = viewer.collectStderr();
    const std::string finding = sanitizerFinding(errors);
    throw std::runtime_error(
        (finding.empty() ? "" : "its sanitizer stopped the viewer:\n" + finding) +
        "the viewer ended (" + endedBy(status) + ") while " + awaited + " was awaited; " +
        (errors.empty() ? "it wrote nothing on standard error" : "its errors:\n" + errors));
}

// Waits, under the bound, until the condition holds or the viewer has ended; a
// viewer that ended fails the wait at once, saying how (expectStillRunning).
// Whether the condition held.
template <typename Condition>
bool waitWhileRunning(testsupport::Child& viewer, Condition condition,
                      std::chrono::milliseconds patience, const std::string& awaited) {
    const bool held =
        testsupport::waitUntil([&] { return condition() || !viewer.running(); }, patience);
    expectStillRunning(viewer, awaited);
    return held;
}

// GLUT shows every open menu as a window of its own with this name.
std::vector<std::string> menuWindows(const std::string& display) {
    return testsupport::findWindows(display, testsupport::exactName("freeglut menu"));
}

std::string waitForNewMenu(const std::string& display, const std::vector<std::string>& known,
                           testsupport::Child& viewer, const Runtime& runtime,
                           std::chrono::milliseconds patience) {
    std::string opened;
    const auto found = [&] {
        for (const std::string& id : menuWindows(display)) {
            if (std::find(known.begin(), known.end(), id) == known.end()) {
                opened = id;
                return true;
            }
        }
        return false;
    };
    if (!waitWhileRunning(viewer, found, patience, "a new menu")) {
        throw std::runtime_error("no menu opened within " + seconds(patience));
    }
    runtime.menuOpened(display, opened);
    return opened;
}

// The middle of entry `index` of a menu window holding `count` entries of equal height.
std::pair<int, int> entryCentre(const testsupport::Geometry& menu, std::size_t index,
                                std::size_t count) {
    const double height = static_cast<double>(menu.height) / static_cast<double>(count);
    return {menu.x + menu.width / 2,
            menu.y + static_cast<int>(height * (static_cast<double>(index) + 0.5))};
}

std::size_t indexOf(std::span<const menutree::Entry> entries, const std::string& label) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const menutree::Entry& entry) {
        return entry.label == label;
    });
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

// Points at an entry of a menu window and waits until it shows highlighted.
void waitForHighlight(const std::string& display, const std::string& menu, std::size_t index,
                      std::size_t count, const std::string& label, testsupport::Child& viewer,
                      std::chrono::milliseconds patience) {
    const auto [x, y] = entryCentre(testsupport::windowGeometry(display, menu), index, count);
    testsupport::xdotool(display, {"mousemove", std::to_string(x), std::to_string(y)});
    const auto shown = [&] {
        try {
            return highlighted(testsupport::grabWindow(display, menu), index, count);
        } catch (const std::runtime_error&) {
            return false; // not shown yet
        }
    };
    if (!waitWhileRunning(viewer, shown, patience, "the highlight of the menu entry " + label)) {
        throw std::runtime_error("the menu entry " + label + " was not highlighted within " +
                                 seconds(patience) + " of pointing at it");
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

ViewerOptions optionsFor(std::vector<std::string> argv, Desktop desktop) {
    ViewerOptions options;
    options.argv = std::move(argv);
    options.desktop = desktop;
    return options;
}

// How far the ink of a glyph may lie from the middle of its cell: the glyphs
// differ by a pixel or two, a line drawn from elsewhere by more.
constexpr double GLYPH_OFFSET = 2.5;

// A line of known text: ink in each of its character cells and in none beyond,
// none left of the overlay's edge, each glyph in the middle of its cell.
void expectText(const testsupport::Image& shot, Line line, const std::string& text) {
    SCOPED_TRACE(text);
    const e2e::CellInk ink = lineCells(shot, line);
    EXPECT_EQ(ink.before, 0);
    ASSERT_EQ(ink.cells.size(), text.size()) << "character cells reached";
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_GE(ink.cells[i], 5) << "character " << i + 1;
        EXPECT_NEAR(ink.offsets[i], 0.0, GLYPH_OFFSET) << "character " << i + 1;
    }
    EXPECT_NEAR(lineText(shot, line).box.left, testsupport::overlayX(0.0), 3);
}

// The counter, whatever it has reached by the time of the picture: whole
// seconds ("0", "12") or seconds and a tenth ("0.4", "12.7"), from the
// overlay's edge, a digit in each character cell. Only the last cell but one
// may hold the decimal point instead, a dot of a pixel or two, or of none where
// it falls between the pixels' centres.
void expectCounter(const testsupport::Image& shot) {
    const e2e::CellInk ink = lineCells(shot, Line::Counter);
    EXPECT_EQ(ink.before, 0);
    ASSERT_GE(ink.cells.size(), 1U) << "character cells reached";
    ASSERT_LE(ink.cells.size(), 5U) << "character cells reached"; // up to "999.9"
    for (std::size_t i = 0; i < ink.cells.size(); ++i) {
        if (ink.cells.size() < 3 || i != ink.cells.size() - 2) {
            EXPECT_GE(ink.cells[i], 5) << "a digit in character cell " << i + 1;
            EXPECT_NEAR(ink.offsets[i], 0.0, GLYPH_OFFSET) << "character " << i + 1;
        }
    }
}

} // namespace

Viewer::Viewer(Desktop desktop) : Viewer(command(), desktop) {}

Viewer::Viewer(std::vector<std::string> argv, Desktop desktop)
    : Viewer(optionsFor(std::move(argv), desktop)) {}

Viewer::Viewer(ViewerOptions options)
    : options_(std::move(options)), runtime_(build().startRuntime()) {
    if (options_.desktop == Desktop::Openbox) {
        windowManager_ = std::make_unique<testsupport::Openbox>(server_.display());
    }
    testsupport::ChildOptions child;
    child.environment = strings(build().environment);
    const std::vector<std::string> runtimeEnvironment = runtime_->environment();
    child.environment.insert(child.environment.end(), runtimeEnvironment.begin(),
                             runtimeEnvironment.end());
    child.environment.insert(child.environment.end(), options_.environment.begin(),
                             options_.environment.end());
    std::vector<std::string> argv = options_.argv;
    if (options_.displayOption) {
        argv.insert(argv.end(), {"-display", server_.display()});
    } else {
        child.display = server_.display();
    }
    process_ = std::make_unique<testsupport::Child>(argv, child);
    if (options_.awaitWindow) {
        awaitWindow();
    }
}

Viewer::~Viewer() = default;

void Viewer::awaitWindow() {
    // A viewer that ends first, one that cannot start under its runtime say, will
    // show no window: the wait ends with it.
    const std::string name = testsupport::exactName(TITLE);
    std::vector<std::string> shown;
    testsupport::waitUntil(
        [&] {
            return !(shown = testsupport::findWindows(display(), name)).empty() ||
                   !process_->running();
        },
        options_.patience, 50ms);
    if (shown.empty()) {
        const std::optional<testsupport::ExitStatus> ended = process_->wait(0ms);
        throw std::runtime_error(
            "no window named " + name +
            (ended ? " appeared before the viewer ended (" + endedBy(*ended) + ")"
                   : " appeared within " + seconds(options_.patience)) +
            "; its errors: " + process_->collectStderr());
    }
    window_ = shown.front();
    runtime_->viewerShown(options_.patience);
    if (options_.desktop == Desktop::Openbox) { // a shown window gets the focus
        const unsigned long id = testsupport::windowNumber(window_);
        const auto active = [&] { return testsupport::activeWindow(display()) == id; };
        if (!waitWhileRunning(*process_, active, options_.patience, "the focus of its window")) {
            throw std::runtime_error("Openbox did not make the viewer's window active within " +
                                     seconds(options_.patience));
        }
    }
    screenshot(); // shown is not drawn yet: wait for a first frame
}

double Viewer::meanShapeArea() const {
    double total = 0;
    testsupport::Image shot = screenshot();
    for (int i = 0; i < 5; ++i) {
        shot = changed(shot, SHAPE_AREA);
        total +=
            static_cast<double>(testsupport::footprint(shot, testsupport::isShapeColour).count);
    }
    return total / 5.0;
}

testsupport::Geometry Viewer::expectTitleAndSize() const {
    EXPECT_EQ(testsupport::windowTitle(display(), window()), TITLE);
    const testsupport::Geometry client = testsupport::windowGeometry(display(), window());
    EXPECT_EQ(client.width, 350);
    EXPECT_EQ(client.height, 350);
    return client;
}

std::vector<pid_t> Viewer::processes() const {
    std::vector<pid_t> pids{server_.pid()};
    if (windowManager_) {
        pids.push_back(windowManager_->pid());
    }
    pids.push_back(process_->pid());
    for (pid_t pid : runtime_->processes()) {
        pids.push_back(pid);
    }
    return pids;
}

testsupport::Image Viewer::screenshot() const {
    // Until the next swap a window that was just shown or exposed again holds only
    // its background: every drawn frame has all three lines of the overlay. While
    // the window is being shown a grab can fail, or come back smaller than it.
    testsupport::Image shot;
    std::string failure = "no picture";
    const auto drawn = [&] {
        if (!process_->running()) {
            return true; // nothing more to wait for
        }
        try {
            shot = testsupport::grabWindow(display(), window_);
        } catch (const std::runtime_error& e) {
            failure = e.what();
            return false;
        }
        failure = "no drawn frame";
        return shot.width == WINDOW_SIZE && shot.height == WINDOW_SIZE &&
               lineText(shot, Line::Mode).count > 0 && lineText(shot, Line::Name).count > 0 &&
               lineText(shot, Line::Counter).count > 0;
    };
    const bool done = testsupport::waitUntil(drawn, options_.patience);
    expectStillRunning(*process_, "a picture of it");
    if (!done) {
        throw std::runtime_error("the viewer showed no drawn frame within " +
                                 seconds(options_.patience) + ": " + failure);
    }
    return shot;
}

testsupport::Image Viewer::changed(const testsupport::Image& since, testsupport::Box area,
                                   bool (*test)(testsupport::Rgb)) const {
    testsupport::Image shot;
    const auto differs = [&] {
        shot = screenshot();
        return !samePixels(shot, since, area, test);
    };
    if (!testsupport::waitUntil(differs, options_.patience, 10ms)) {
        throw std::runtime_error("the picture did not change within " + seconds(options_.patience));
    }
    return shot;
}

testsupport::Image Viewer::settled() const {
    // The picture on screen now may have been swapped just before the last input
    // arrived; the frame after it may have begun before, too. A second change
    // means a frame drawn entirely after: the viewer's loop reads all waiting
    // events before it draws.
    const testsupport::Box whole{0, 0, WINDOW_SIZE - 1, WINDOW_SIZE - 1};
    testsupport::Image shot = screenshot();
    for (int frame = 0; frame < 2; ++frame) {
        shot = changed(shot, whole);
    }
    return shot;
}

void Viewer::keys(const std::vector<std::string>& xdotoolArgs) const {
    const testsupport::Geometry win = testsupport::windowGeometry(display(), window_);
    if (options_.desktop == Desktop::Bare) {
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
    // The first time GLUT shows a menu window, the software renderer draws its
    // first frame at the size the window was made with, 300 x 300, and re-reads
    // the size only after a swap: the picture lands below the visible part of a
    // smaller menu, which stays black until GLUT draws it again, as it does when
    // the entry under the pointer changes. A slow viewer that reads the menu's
    // exposure and the pointer's arrival in one pass draws that one lost frame
    // and no other, and the entry never lights. So the pointer moves only once
    // the viewer has drawn two frames of its own since the menu showed: the
    // second began with a pass that read the exposure.
    const auto opened = [&] {
        std::string id = waitForNewMenu(display(), known, *process_, *runtime_, options_.patience);
        settled();
        return id;
    };
    testsupport::xdotool(display(), {"click", "3"});
    std::string menu = opened();

    std::span<const menutree::Entry> entries = menutree::MAIN;
    for (std::size_t step = 0; step < path.size(); ++step) {
        known.push_back(menu);
        const std::size_t index = indexOf(entries, path[step]);
        waitForHighlight(display(), menu, index, entries.size(), path[step], *process_,
                         options_.patience);
        if (step + 1 < path.size()) {
            entries = entries[index].opens;
            if (entries.empty()) {
                throw std::invalid_argument(path[step] + " opens no sub-menu");
            }
            // Resting on an entry opens its sub-menu.
            menu = opened();
        } else {
            testsupport::xdotool(display(), {"click", "1"});
        }
    }
    if (!testsupport::waitUntil([&] { return menuWindows(display()).empty(); },
                                options_.patience)) {
        expectStillRunning(*process_, "the menus' closing");
        throw std::runtime_error("the menus were still open " + seconds(options_.patience) +
                                 " after choosing an entry");
    }
    if (path != std::vector<std::string>{"Exit (esc)"}) {
        settled(); // frames that show the choice
    }
}

testsupport::ExitStatus Viewer::waitForExit() {
    return waitForExit(options_.patience);
}

testsupport::ExitStatus Viewer::waitForExit(std::chrono::milliseconds patience) {
    const std::optional<testsupport::ExitStatus> status = process_->wait(patience);
    if (!status) {
        ADD_FAILURE() << "the viewer did not end within " << seconds(patience);
        return {false, 0};
    }
    const std::string errors = process_->collectStderr();
    const std::string finding = sanitizerFinding(errors);
    EXPECT_EQ(finding, "") << "its sanitizer stopped the viewer; its errors:\n" << errors;
    return runtime_->ended(*status, patience);
}

std::string Viewer::expectQuitWithCredits() {
    const testsupport::ExitStatus status = waitForExit();
    EXPECT_TRUE(status.exited) << "the viewer ended by " << endedBy(status);
    EXPECT_EQ(status.code, 1) << "exit status";
    std::string out = process_->collectStdout();
    EXPECT_TRUE(out.ends_with(consoleText(CREDITS))) << "standard output:\n"
                                                     << out << "\nstandard error:\n"
                                                     << process_->collectStderr();
    return out;
}

std::string Viewer::quitWithEscape() {
    key("Escape");
    return expectQuitWithCredits();
}

testsupport::Box lineBox(Line line) {
    const int baseline = static_cast<int>(std::lround(testsupport::overlayBaselineY(line)));
    const int left = static_cast<int>(std::lround(testsupport::overlayX(0.0)));
    return {left - 4, baseline - 6, WINDOW_SIZE - 1, baseline};
}

testsupport::Footprint lineText(const testsupport::Image& image, Line line) {
    return testsupport::footprint(image, testsupport::isOverlayColour, lineBox(line));
}

CellInk lineCells(const testsupport::Image& image, Line line) {
    const testsupport::Box box = lineBox(line);
    const double left = testsupport::overlayX(0.0);
    const double cell = testsupport::overlayCellWidth();
    CellInk ink;
    for (int y = box.top; y <= std::min(box.bottom, image.height - 1); ++y) {
        for (int x = box.left; x <= std::min(box.right, image.width - 1); ++x) {
            if (!testsupport::isOverlayColour(image.at(x, y))) {
                continue;
            }
            // A stroke on the left edge may light the pixel just before it.
            if (x < left - 1.5) {
                ++ink.before;
                continue;
            }
            const auto index = static_cast<std::size_t>(std::max(0.0, (x - left) / cell));
            if (ink.cells.size() <= index) {
                ink.cells.resize(index + 1, 0);
                ink.offsets.resize(index + 1, 0.0);
            }
            ++ink.cells[index];
            ink.offsets[index] += x - (left + (static_cast<double>(index) + 0.5) * cell);
        }
    }
    for (std::size_t i = 0; i < ink.cells.size(); ++i) {
        if (ink.cells[i] > 0) {
            ink.offsets[i] /= static_cast<double>(ink.cells[i]);
        }
    }
    return ink;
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

std::string expectedReport(const std::string& display) {
    const testsupport::CommandResult probe =
        testsupport::runCommand(strings(build().probe), display, build().patience);
    EXPECT_EQ(probe.status, testsupport::SUCCEEDED) << "the GL probe: " << probe.err;
    // Three strings, each there: a driver that answers nothing is no report to compare.
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = probe.out.find('\n', start)) != std::string::npos;
         start = end + 1, ++lines) {
        const std::string line = probe.out.substr(start, end - start);
        EXPECT_FALSE(line.empty() || line == "(null)") << probe.out;
    }
    EXPECT_EQ(lines, 3U) << probe.out;
    return consoleText(probe.out + KEY_HELP);
}

void expectFirstFrame(const testsupport::Image& shot) {
    ASSERT_EQ(shot.width, 350);
    ASSERT_EQ(shot.height, 350);
    // The cube turns about its centre, at (-0.5, 0.5, -5): left of and above the middle.
    const testsupport::Footprint shape = testsupport::footprint(shot, testsupport::isShapeColour);
    EXPECT_GT(shape.count, 10000);
    EXPECT_LT((shape.box.left + shape.box.right) / 2, 175);
    EXPECT_LT((shape.box.top + shape.box.bottom) / 2, 175);
    expectText(shot, Line::Mode, "Solid");
    expectText(shot, Line::Name, "Cube");
    expectCounter(shot);
}

} // namespace e2e
