// The program's icon pictures as the Debian package and the Windows program
// ship them: their pixels, read with ImageMagick, and the teapot on transparency.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace e2e {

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

// The teapot on a transparent background: the corners show nothing at all, the
// middle of the picture is the lit shape and opaque, and the shape covers a good
// part of the square but far from all of it.
void expectShapeOnTransparency(const RgbaImage& icon);

} // namespace e2e
