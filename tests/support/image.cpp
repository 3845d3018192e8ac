// Reading screenshots and classifying their pixels.
#include "image.h"

#include "process.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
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

Image readPpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maxValue;
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) {
        throw std::runtime_error("not an 8-bit PPM picture");
    }
    in.get(); // the single white space before the pixels
    image.data.resize(3 * static_cast<std::size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.data.data()),
            static_cast<std::streamsize>(image.data.size()));
    if (in.gcount() != static_cast<std::streamsize>(image.data.size())) {
        throw std::runtime_error("PPM picture cut short");
    }
    return image;
}

Image grabWindow(const std::string& display, const std::string& windowId) {
    const CommandResult shot =
        runCommand({"import", "-window", windowId, "-depth", "8", "ppm:-"}, display,
                   std::chrono::seconds(10)); // it waits long for a window that has gone
    if (!shot.status.exited || shot.status.code != 0) {
        throw std::runtime_error("import failed: " + shot.err);
    }
    return readPpm(shot.out);
}

} // namespace testsupport
