// The start values of the viewer's state record, on the program's own
// instance before any handler has run.
#include "state/viewer_state.h"

#include <gtest/gtest.h>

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

} // namespace
