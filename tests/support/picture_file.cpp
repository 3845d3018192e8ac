// Pictures decoded by ImageMagick's convert into raw RGBA, sized by identify.
#include "picture_file.h"

#include "process.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace testsupport {

// Failures are recorded with EXPECT, which doesn't end the test, so the caller still gets an image
// back and may find it empty.
RgbaImage readRgba(const std::filesystem::path& file, int size) {
    RgbaImage image;
    std::vector<std::string> argv{"convert", file.string()};
    if (size > 0) {
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        // The "!" makes convert ignore the aspect ratio: a 64x32 picture at size 16 would
        // otherwise come out 16x8, not the square recorded below.
        argv.insert(argv.end(), {"-resize", square + "!"});
        image.width = image.height = size;
    } else {
        const CommandResult dimensions =
            runCommand({"identify", "-format", "%w %h", file.string()}, "");
        EXPECT_EQ(dimensions.status, SUCCEEDED) << file << ": identify: " << dimensions.err;
        std::istringstream(dimensions.out) >> image.width >> image.height;
    }
    // Raw RGBA has no header, so the dimensions must already be known; 16x16 gives 1024 bytes.
    argv.insert(argv.end(), {"-depth", "8", "RGBA:-"});
    const CommandResult decoded = runCommand(argv, "");
    EXPECT_EQ(decoded.status, SUCCEEDED) << file << ": convert: " << decoded.err;
    image.data.assign(decoded.out.begin(), decoded.out.end());
    EXPECT_EQ(image.data.size(), 4u * image.width * image.height) << file;
    if (image.data.size() != 4u * image.width * image.height) {
        // Width and height never promise pixels that data lacks.
        image = {};
    }
    return image;
}

} // namespace testsupport
