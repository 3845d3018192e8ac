// The X tools a person would use on the running viewer: finding its windows,
// reading their geometry, pressing keys and clicking.
#pragma once

#include <chrono>
#include <optional>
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

// The window that holds this one directly below the root: the window manager's
// frame around it, or the window itself where nothing reparented it.
std::string topLevelWindow(const std::string& display, const std::string& windowId);

// What a window manager reserves around a client for its decoration
// (_NET_FRAME_EXTENTS); nullopt where no window manager set it.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<FrameExtents> frameExtents(const std::string& display, const std::string& windowId);

// The window the window manager calls active (_NET_ACTIVE_WINDOW), as a number.
std::optional<unsigned long> activeWindow(const std::string& display);
// A window id as xdotool (decimal) or xprop and xwininfo (hexadecimal) print it.
unsigned long windowNumber(const std::string& windowId);

// xdotool with the given arguments; throws if it fails.
void xdotool(const std::string& display, const std::vector<std::string>& args);

} // namespace testsupport
