// Start values of the viewer state, the projection rule for odd window
// sizes, and the console report, none of which needs a display.
#include "app/startup.h"
#include "app/viewer_state.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ViewerState, StartsWithASolidCubeAtRestAndCounterZero) {
    // Checked on the program's own instance: nothing may have touched it yet.
    EXPECT_EQ(viewer.lastElapsedMs, 0);
    EXPECT_EQ(viewer.angleX, 0.0F);
    EXPECT_EQ(viewer.angleY, 0.0F);
    EXPECT_EQ(viewer.angleZ, 0.0F);
    EXPECT_EQ(viewer.shapeId, 1001);
    EXPECT_STREQ(viewer.shapeName, "Cube");
    EXPECT_TRUE(viewer.solid);
    EXPECT_STREQ(viewer.counterText, "0");
    EXPECT_EQ(viewer.counterSeconds, 0.0);
    EXPECT_FALSE(viewer.antialias);
}

struct ProjectionCase {
    int width, height;
    int viewportWidth, viewportHeight;
    double aspect;
};

TEST(Projection, ViewportAndAspectForWindowSizes) {
    const ProjectionCase cases[] = {
        {350, 350, 350, 350, 1.0}, {640, 480, 640, 480, 640.0 / 480.0},
        {350, 0, 350, 1, 350.0}, // a zero height counts as one
        {0, 350, 0, 350, 0.0},   // a zero width is passed on as it is
        {0, 0, 0, 1, 0.0},         {1, 1000, 1, 1000, 0.001},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Projection p = projectionFor(c.width, c.height);
        EXPECT_EQ(p.viewportWidth, c.viewportWidth);
        EXPECT_EQ(p.viewportHeight, c.viewportHeight);
        EXPECT_DOUBLE_EQ(p.aspect, c.aspect);
        EXPECT_TRUE(std::isfinite(p.aspect));
    }
}

TEST(ConsoleReport, ImplementationLinesThenFrenchKeyHelp) {
    testing::internal::CaptureStdout();
    printReport("Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Compatibility Profile) Mesa");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Mesa\nllvmpipe (LLVM 15.0.6, 256 bits)\n4.5 (Compatibility Profile) Mesa\n"
              "\nTouches :\n\tESC - Quitter\n");
}

TEST(ConsoleReport, AMissingStringPrintsAsNull) {
    testing::internal::CaptureStdout();
    printReport(nullptr, "R", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(null)\nR\n(null)\n\nTouches :\n\tESC - Quitter\n");
}

} // namespace
