// A picture file's pixels with their alpha, read through ImageMagick: the icons
// as the packages and the Windows program carry them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// 8-bit RGBA, rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;

    const std::uint8_t* at(int x, int y) const {
        return &data[4 * (static_cast<std::size_t>(y) * width + x)];
    }
};

// A picture file's pixels; scaled to size x size first if size is not 0.
RgbaImage readRgba(const std::filesystem::path& file, int size = 0);

} // namespace testsupport
