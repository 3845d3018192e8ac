// The idle and timer handlers against GLUT's real clock and event loop.
#include "gl_environment.h"

#include "anim/anim.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class AnimHandlers : public testing::Test {
  protected:
    void SetUp() override {
        gltest::pumpEvents(); // nothing pending from earlier tests
        gltest::resetViewer();
    }
    void TearDown() override { gltest::resetViewer(); }
};

TEST_F(AnimHandlers, RotationMeasuresFromTheLastReadingAndAsksForAFrame) {
    const int before = glutGet(GLUT_ELAPSED_TIME);
    viewer.lastElapsedMs = before - 700; // as if the previous step was 0.7 s ago
    advanceRotation();
    const int after = glutGet(GLUT_ELAPSED_TIME);

    EXPECT_GE(viewer.lastElapsedMs, before);
    EXPECT_LE(viewer.lastElapsedMs, after);
    const int delta = viewer.lastElapsedMs - (before - 700);
    EXPECT_FLOAT_EQ(viewer.angleZ, static_cast<float>(delta / 35.0L));
    EXPECT_FLOAT_EQ(viewer.angleX, static_cast<float>(delta / 35.0L));
    EXPECT_FLOAT_EQ(viewer.angleY, static_cast<float>(delta / 30.0L));

    const int frames = gltest::displayCalls();
    gltest::pumpEvents();
    EXPECT_EQ(gltest::displayCalls(), frames + 1);
}

TEST_F(AnimHandlers, RotationAsksForAFrameEvenWhenNoTimePassed) {
    viewer.angleX = 10.0F;
    // Right after the clock ticks, the step almost surely reads the same millisecond.
    const int start = glutGet(GLUT_ELAPSED_TIME);
    while (glutGet(GLUT_ELAPSED_TIME) == start) {
    }
    viewer.lastElapsedMs = glutGet(GLUT_ELAPSED_TIME);
    advanceRotation();
    if (viewer.angleX != 10.0F) {
        GTEST_SKIP() << "the clock ticked between the two readings";
    }
    const int frames = gltest::displayCalls();
    gltest::pumpEvents();
    EXPECT_EQ(gltest::displayCalls(), frames + 1);
}

TEST_F(AnimHandlers, TickAddsATenthAsksForNoFrameAndReArmsItself) {
    tickCounter(COUNTER_TIMER_VALUE);
    EXPECT_STREQ(viewer.counterText, "0.1");
    EXPECT_DOUBLE_EQ(viewer.counterSeconds, 0.1);

    const int frames = gltest::displayCalls();
    gltest::pumpEvents();
    EXPECT_EQ(gltest::displayCalls(), frames);

    // The tick armed its successor, which arms the next: about ten in a second.
    gltest::pumpEventsFor(std::chrono::milliseconds(1050));
    EXPECT_GE(viewer.counterSeconds, 0.35); // late ticks on a busy machine
    EXPECT_LE(viewer.counterSeconds, 1.15); // never more than one per 100 ms
    EXPECT_EQ(gltest::displayCalls(), frames);
}

} // namespace
