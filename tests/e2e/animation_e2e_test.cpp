// The running viewer keeps turning its shape and counting.
#include "viewer_process.h"

#include <gtest/gtest.h>

namespace {

TEST(Animation, EveryPictureShowsTheShapeTurnedFurther) {
    e2e::Viewer viewer;
    testsupport::Image previous = viewer.screenshot();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_THROW(previous = viewer.changed(previous, e2e::SHAPE_AREA))
            << "picture " << i + 1;
    }
}

TEST(Animation, OnlyTheCounterLineChangesInTheOverlay) {
    e2e::Viewer viewer;
    // The upper lines from the right of the shape's reach, where only text is drawn;
    // the cube never reaches down to the counter's line.
    testsupport::Box mode = e2e::lineBox(e2e::Line::Mode);
    testsupport::Box name = e2e::lineBox(e2e::Line::Name);
    mode.left = name.left = 262;
    const testsupport::Box counter = e2e::lineBox(e2e::Line::Counter);
    const testsupport::Image first = viewer.screenshot();
    // A dozen ticks, more than a second's worth, each seen as it comes.
    testsupport::Image later = first;
    for (int tick = 0; tick < 12; ++tick) {
        ASSERT_NO_THROW(later = viewer.changed(later, counter)) << "tick " << tick + 1;
        EXPECT_EQ(e2e::region(later, mode), e2e::region(first, mode)) << "tick " << tick + 1;
        EXPECT_EQ(e2e::region(later, name), e2e::region(first, name)) << "tick " << tick + 1;
    }
    EXPECT_NE(e2e::region(later, counter), e2e::region(first, counter));
    EXPECT_GT(e2e::lineText(later, e2e::Line::Counter).count, 0);
}

} // namespace
