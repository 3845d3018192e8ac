// Reading windows back from the X server and classifying their pixels.
#include "image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

// Even the unlit side keeps the ambient share of the orange, about (46, 15, 0).
bool isShapeColour(Rgb c) {
    return c.r >= 30 && c.r > c.g + 10 && c.g >= c.b;
}

bool isOverlayColour(Rgb c) {
    return std::abs(c.r - 179) <= 3 && std::abs(c.g - 179) <= 3 && std::abs(c.b - 204) <= 3;
}

bool isBlack(Rgb c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}

Footprint footprint(const Image& image, bool (*test)(Rgb), Box region) {
    // A grab taken while the window is still being mapped can be smaller than the
    // window: only the part of the region that the picture holds is looked at.
    region.left = std::max(region.left, 0);
    region.top = std::max(region.top, 0);
    region.right = std::min(region.right, image.width - 1);
    region.bottom = std::min(region.bottom, image.height - 1);
    Footprint result;
    result.box = {image.width, image.height, -1, -1};
    for (int y = region.top; y <= region.bottom; ++y) {
        for (int x = region.left; x <= region.right; ++x) {
            if (!test(image.at(x, y))) {
                continue;
            }
            ++result.count;
            result.box.left = std::min(result.box.left, x);
            result.box.right = std::max(result.box.right, x);
            result.box.top = std::min(result.box.top, y);
            result.box.bottom = std::max(result.box.bottom, y);
        }
    }
    return result;
}

Footprint footprint(const Image& image, bool (*test)(Rgb)) {
    return footprint(image, test, {0, 0, image.width - 1, image.height - 1});
}

std::vector<Band> rowBands(const Image& image, bool (*test)(Rgb)) {
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = 0; y < image.height; ++y) {
        const Footprint row = footprint(image, test, {0, y, image.width - 1, y});
        if (row.count > 0) {
            if (!inBand) {
                bands.push_back({y, y, row.box.left, row.box.right, 0});
            }
            Band& band = bands.back();
            band.bottom = y;
            band.left = std::min(band.left, row.box.left);
            band.right = std::max(band.right, row.box.right);
            band.count += row.count;
        }
        inBand = row.count > 0;
    }
    return bands;
}

namespace {

// Xlib reports a failed request to a handler that ends the process by default;
// while a grab runs, a failure is only noted.
bool requestFailed = false;

int noteFailure(Display* /*display*/, XErrorEvent* /*error*/) {
    requestFailed = true;
    return 0;
}

int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

Image grabWindow(Display* display, unsigned long drawable, int width, int height) {
    requestFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteFailure);
    XImage* shot = XGetImage(display, drawable, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (shot == nullptr || requestFailed) {
        if (shot != nullptr) {
            XDestroyImage(shot);
        }
        throw std::runtime_error("cannot read window " + std::to_string(drawable) +
                                 " back from the X server");
    }
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        return static_cast<std::uint8_t>((pixel & mask) >> shiftOf(mask));
    };
    Image image;
    image.width = width;
    image.height = height;
    image.data.reserve(3 * static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.data.insert(image.data.end(), {channel(pixel, shot->red_mask),
                                                 channel(pixel, shot->green_mask),
                                                 channel(pixel, shot->blue_mask)});
        }
    }
    XDestroyImage(shot);
    return image;
}

Image grabWindow(const std::string& display, const std::string& windowId) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        throw std::runtime_error("cannot open display " + display);
    }
    const Window window = std::stoul(windowId, nullptr, 0);
    requestFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteFailure);
    XWindowAttributes attributes{};
    const Status found = XGetWindowAttributes(connection, window, &attributes);
    XSync(connection, False);
    XSetErrorHandler(previous);
    try {
        if (found == 0 || requestFailed) {
            throw std::runtime_error("no window " + windowId + " on " + display);
        }
        if (attributes.map_state != IsViewable) {
            throw std::runtime_error("window " + windowId + " is not shown");
        }
        Image image = grabWindow(connection, window, attributes.width, attributes.height);
        XCloseDisplay(connection);
        return image;
    } catch (...) {
        XCloseDisplay(connection);
        throw;
    }
}

} // namespace testsupport
