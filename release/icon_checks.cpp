// Checks what an icon picture shows, for the host's package and the Windows
// program alike.
#include "icon_checks.h"

#include "image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

namespace release {

// Takes the sizes from fixed offsets, width at byte 16 and height at 20. A file that cannot be
// opened leaves the header all zero, so the PNG check fails and the result is 0 by 0.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // PNG stores its numbers big-endian: bytes 0, 0, 1, 0 give 256.
    const auto word = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG") << file;
    return {word(16), word(20)};
}

std::set<int> iconSizes(const std::filesystem::path& dir) {
    std::set<int> sizes;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(dir)) {
        if (file.path().extension() == ".png") {
            const auto [width, height] = pngSize(file.path());
            // A picture that is not square fails here, yet its width still joins the set.
            EXPECT_EQ(width, height) << file.path();
            sizes.insert(width);
        }
    }
    EXPECT_FALSE(sizes.empty()) << "no icon in " << dir;
    return sizes;
}

void expectShapeOnTransparency(const testsupport::RgbaImage& icon) {
    // Stops before an empty picture gives corners at -1 and a division by zero below.
    ASSERT_GT(icon.width, 0);
    const int w = icon.width, h = icon.height;
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        EXPECT_EQ(icon.at(x, y)[3], 0) << "corner " << x << "," << y << " is not transparent";
    }
    const std::uint8_t* middle = icon.at(w / 2, h / 2);
    EXPECT_EQ(middle[3], 255) << "the middle is not opaque";
    EXPECT_TRUE(testsupport::isShapeColour({middle[0], middle[1], middle[2]}))
        << "the middle is not the shape: " << int(middle[0]) << "," << int(middle[1]) << ","
        << int(middle[2]);
    long opaque = 0;
    // Alpha is each pixel's fourth byte, hence the start at 3 and the step of 4.
    for (std::size_t i = 3; i < icon.data.size(); i += 4) {
        opaque += icon.data[i] > 127;
    }
    // For 48 by 48, 2304 pixels, between 231 and 1382 opaque ones pass.
    const double share = static_cast<double>(opaque) / (static_cast<double>(w) * h);
    EXPECT_GT(share, 0.1) << "hardly any shape";
    EXPECT_LT(share, 0.6) << "the background left opaque";
}

} // namespace release
