// The frame buffer of the built program's window, as GLX describes its visual:
// what main asked GLUT for (RGB, double-buffered, with a depth buffer) and
// nothing that it did not ask for, such as stereo or an overlay plane.
// Host only: the visual is what freeglut's GLX code picked, which the unit tests
// pin call by call for every build; under Wine it is Wine's choice for a pixel format.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using Config = std::map<std::string, int>;

// The "name value" lines of the probe, the visual's id left out.
Config visualOf(const std::string& display, const std::string& window) {
    const testsupport::CommandResult probe =
        testsupport::runCommand({std::string(e2e::build().windowVisualProbe), window}, display);
    EXPECT_EQ(probe.status, testsupport::SUCCEEDED) << probe.err;
    Config config;
    std::istringstream lines(probe.out);
    for (std::string name, value; lines >> name >> value;) {
        if (name != "visual") {
            config[name] = std::stoi(value);
        }
    }
    return config;
}

TEST(WindowVisual, DoubleBufferedRgbWithADepthBuffer) {
    e2e::Viewer viewer;
    const Config config = visualOf(viewer.display(), viewer.window());
    ASSERT_FALSE(config.empty());
    // Exactly these, whatever the server offers: GL in the main plane, RGBA
    // rather than colour index, a back buffer, no stereo.
    const std::pair<const char*, int> exact[] = {
        {"use_gl", 1}, {"rgba", 1}, {"doublebuffer", 1}, {"stereo", 0}, {"level", 0}};
    for (const auto& [name, value] : exact) {
        ASSERT_EQ(config.count(name), 1U) << name;
        EXPECT_EQ(config.at(name), value) << name;
    }
    // At least one bit each: red, green and blue, and depth. Alpha and stencil
    // were not asked for, so any size will do.
    for (const char* name : {"red_size", "green_size", "blue_size", "depth_size"}) {
        ASSERT_EQ(config.count(name), 1U) << name;
        EXPECT_GT(config.at(name), 0) << name;
    }
    viewer.quitWithEscape();
}

} // namespace
