// Reads icon pictures through ImageMagick's convert and checks what they show,
// for the host's package and the Windows program alike.
#include "icon_checks.h"

#include "image.h"
#include "process.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace e2e {

RgbaImage readRgba(const std::filesystem::path& file, int size) {
    RgbaImage image;
    std::vector<std::string> argv{"convert", file.string()};
    if (size > 0) {
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        argv.insert(argv.end(), {"-resize", square + "!"});
        image.width = image.height = size;
    } else {
        const testsupport::CommandResult dimensions =
            testsupport::runCommand({"identify", "-format", "%w %h", file.string()}, "");
        EXPECT_EQ(dimensions.status.code, 0) << file << ": " << dimensions.err;
        std::istringstream(dimensions.out) >> image.width >> image.height;
    }
    argv.insert(argv.end(), {"-depth", "8", "RGBA:-"});
    const testsupport::CommandResult decoded = testsupport::runCommand(argv, "");
    EXPECT_EQ(decoded.status.code, 0) << file << ": " << decoded.err;
    image.data.assign(decoded.out.begin(), decoded.out.end());
    EXPECT_EQ(image.data.size(), 4u * image.width * image.height) << file;
    if (image.data.size() != 4u * image.width * image.height) {
        image = {};
    }
    return image;
}

void expectShapeOnTransparency(const RgbaImage& icon) {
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
    for (std::size_t i = 3; i < icon.data.size(); i += 4) {
        opaque += icon.data[i] > 127;
    }
    const double share = static_cast<double>(opaque) / (static_cast<double>(w) * h);
    EXPECT_GT(share, 0.1) << "hardly any shape";
    EXPECT_LT(share, 0.6) << "the background left opaque";
}

} // namespace e2e
