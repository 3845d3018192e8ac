// The running viewer keeps turning its shape and counting.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Animation, EveryPictureShowsTheShapeTurnedFurther) {
    e2e::Viewer viewer;
    const testsupport::Box shapeArea{0, 0, 349, 270};
    std::vector<std::uint8_t> previous = e2e::region(viewer.screenshot(), shapeArea);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(300ms);
        std::vector<std::uint8_t> next = e2e::region(viewer.screenshot(), shapeArea);
        EXPECT_NE(next, previous) << "picture " << i + 1;
        previous = std::move(next);
    }
}

TEST(Animation, OnlyTheCounterLineChangesInTheOverlay) {
    e2e::Viewer viewer;
    // The upper lines from the right of the shape's reach, where only text is drawn.
    testsupport::Box mode = e2e::lineBox(e2e::Line::Mode);
    testsupport::Box name = e2e::lineBox(e2e::Line::Name);
    mode.left = name.left = 262;
    const testsupport::Box counter = e2e::lineBox(e2e::Line::Counter);
    const testsupport::Image first = viewer.screenshot();
    std::this_thread::sleep_for(1200ms);
    const testsupport::Image later = viewer.screenshot();

    EXPECT_EQ(e2e::region(later, mode), e2e::region(first, mode));
    EXPECT_EQ(e2e::region(later, name), e2e::region(first, name));
    EXPECT_NE(e2e::region(later, counter), e2e::region(first, counter));
    EXPECT_GT(e2e::lineText(later, e2e::Line::Counter).count, 0);
}

} // namespace
