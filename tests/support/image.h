// Pixels for the tests: an RGB picture, the colours the viewer draws, and
// grabbing a window of an X display into a picture, as a screenshot would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display, without Xlib's macros in every test

namespace testsupport {

struct Rgb {
    int r, g, b;
};

// Rows from the top, as X and image files store them.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data; // r, g, b per pixel

    Rgb at(int x, int y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {data[i], data[i + 1], data[i + 2]};
    }
};

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    bool empty() const { return right < left; }
};

// The lit shape: orange-red, whatever the light does to its brightness.
bool isShapeColour(Rgb c);
// The overlay text: (0.7, 0.7, 0.8) unlit.
bool isOverlayColour(Rgb c);
bool isBlack(Rgb c);

// Bounding box and count of the pixels that satisfy a test, within a region.
struct Footprint {
    Box box;
    long count = 0;
};
Footprint footprint(const Image& image, bool (*test)(Rgb), Box region);
Footprint footprint(const Image& image, bool (*test)(Rgb));

// Runs of consecutive rows holding pixels that satisfy a test, top to bottom:
// the lines of a text.
struct Band {
    int top, bottom, left, right;
    long count;
};
std::vector<Band> rowBands(const Image& image, bool (*test)(Rgb));

// What one X window (by id, as xdotool prints it) shows now, read from the X
// server; throws if the window is gone or not shown.
Image grabWindow(const std::string& display, const std::string& windowId);
// The same over a connection of the caller's own, for the top left width x
// height pixels of a window or other drawable.
Image grabWindow(_XDisplay* display, unsigned long drawable, int width, int height);

} // namespace testsupport
