// Thin wrappers over xdotool, xwininfo and xprop.
#include "xtools.h"

#include "process.h"
#include "wait.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Why xwininfo printed nothing of use: how it ended, and what it said.
std::runtime_error xwininfoFailure(const CommandResult& info, const std::string& missing) {
    return std::runtime_error("xwininfo printed no " + missing + "; it ended with " +
                              endedBy(info.status) + ": " + info.err);
}

int field(const CommandResult& info, const std::string& label) {
    const std::regex pattern(label + R"(:\s*(-?\d+))");
    std::smatch match;
    if (!std::regex_search(info.out, match, pattern)) {
        throw xwininfoFailure(info, label);
    }
    return std::stoi(match[1]);
}

} // namespace

std::string exactName(const std::string& name) {
    std::string pattern = "^";
    for (char c : name) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "$";
}

std::vector<std::string> findWindows(const std::string& display, const std::string& name) {
    const CommandResult found =
        runCommand({"xdotool", "search", "--onlyvisible", "--name", name}, display);
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty()) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::string waitForWindow(const std::string& display, const std::string& name,
                          std::chrono::milliseconds timeout) {
    std::vector<std::string> ids;
    if (!waitUntil([&] { return !(ids = findWindows(display, name)).empty(); }, timeout,
                   std::chrono::milliseconds(50))) {
        throw std::runtime_error("no window named " + name + " appeared");
    }
    return ids.front();
}

Geometry windowGeometry(const std::string& display, const std::string& windowId) {
    const CommandResult info = runCommand({"xwininfo", "-id", windowId}, display);
    return {field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"),
            field(info, "Width"), field(info, "Height")};
}

std::string windowTitle(const std::string& display, const std::string& windowId) {
    const CommandResult info = runCommand({"xwininfo", "-id", windowId}, display);
    std::smatch match;
    if (!std::regex_search(info.out, match, std::regex(R"re(Window id: \S+ "(.*)")re"))) {
        throw xwininfoFailure(info, "window name");
    }
    return match[1];
}

unsigned long windowNumber(const std::string& windowId) {
    return std::stoul(windowId, nullptr, 0);
}

std::string topLevelWindow(const std::string& display, const std::string& windowId) {
    std::string window = windowId;
    for (int depth = 0; depth < 16; ++depth) {
        const CommandResult tree = runCommand({"xwininfo", "-tree", "-id", window}, display);
        std::smatch root;
        std::smatch parent;
        if (!std::regex_search(tree.out, root, std::regex(R"(Root window id: (0x[0-9a-f]+))")) ||
            !std::regex_search(tree.out, parent,
                               std::regex(R"(Parent window id: (0x[0-9a-f]+))"))) {
            throw xwininfoFailure(tree, "parent of window " + window);
        }
        if (windowNumber(parent[1]) == windowNumber(root[1])) {
            return window;
        }
        window = parent[1];
    }
    throw std::runtime_error("window " + windowId + " is nested too deeply");
}

std::optional<FrameExtents> frameExtents(const std::string& display, const std::string& windowId) {
    const CommandResult prop =
        runCommand({"xprop", "-id", windowId, "_NET_FRAME_EXTENTS"}, display);
    std::smatch m;
    if (!std::regex_search(prop.out, m, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))"))) {
        return std::nullopt;
    }
    return FrameExtents{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

std::optional<unsigned long> activeWindow(const std::string& display) {
    const CommandResult prop = runCommand({"xprop", "-root", "_NET_ACTIVE_WINDOW"}, display);
    std::smatch m;
    if (!std::regex_search(prop.out, m, std::regex(R"(window id # (0x[0-9a-f]+))"))) {
        return std::nullopt;
    }
    return windowNumber(m[1]);
}

void xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult result = runCommand(argv, display);
    if (!result.status.exited || result.status.code != 0) {
        throw std::runtime_error("xdotool ended with " + endedBy(result.status) + ": " +
                                 result.err);
    }
}

} // namespace testsupport
