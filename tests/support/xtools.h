// The X tools a person would use on the running viewer: finding its windows,
// reading their geometry, pressing keys and clicking.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0; // absolute position on the screen
};

// A pattern for xdotool's --name that matches exactly this name.
std::string exactName(const std::string& name);

// Ids of the visible windows whose name matches the pattern (xdotool search --onlyvisible --name).
std::vector<std::string> findWindows(const std::string& display, const std::string& name);
// Waits until a window of that name is visible; throws after the timeout.
std::string waitForWindow(const std::string& display, const std::string& name,
                          std::chrono::milliseconds timeout = std::chrono::seconds(15));
Geometry windowGeometry(const std::string& display, const std::string& windowId);
std::string windowTitle(const std::string& display, const std::string& windowId);

// xdotool with the given arguments; throws if it fails.
void xdotool(const std::string& display, const std::vector<std::string>& args);

} // namespace testsupport
