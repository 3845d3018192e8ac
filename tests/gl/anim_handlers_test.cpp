// The idle and timer handlers against GLUT's real clock and event loop.
#include "gl_environment.h"

#include "anim/anim.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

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

// The text of k ticks: k tenths in shortest form, "0.1" ... "0.9", "1", "1.1".
std::string tenths(int ticks) {
    const std::string whole = std::to_string(ticks / 10);
    return ticks % 10 == 0 ? whole : whole + "." + std::to_string(ticks % 10);
}

// One pass of GLUT's loop, between two readings of GLUT's clock.
struct Pass {
    int start, end; // GLUT_ELAPSED_TIME before and after
};

Pass runOnePass() {
    std::this_thread::yield(); // a busy loop, but one that lets others run
    Pass pass{glutGet(GLUT_ELAPSED_TIME), 0};
    glutMainLoopEvent();
    pass.end = glutGet(GLUT_ELAPSED_TIME);
    return pass;
}

// The timer chain against GLUT's own clock, armed as main arms it. GLUT runs a
// timer in the first pass of its loop that finds the timer's due time reached,
// and each tick re-arms for 100 ms after its own start. So, with t the pass that
// ran the previous tick (or armed the chain), the next tick
// - runs in a pass that ends at least 100 ms after t started, and
// - has run by the first pass that starts 100 ms or more after t ended.
// However late the machine runs a pass, both hold; a 1 ms margin covers the
// clock's rounding to whole milliseconds.
TEST_F(AnimHandlers, CounterTicksEveryTenthOfASecondOfGlutsClock) {
    // GLUT cannot cancel a timer: a chain started earlier in this process still runs.
    static bool chainStarted = false;
    if (chainStarted) {
        GTEST_SKIP() << "the counter's timer chain already runs in this process";
    }
    chainStarted = true;

    constexpr int PERIOD_MS = 100;
    constexpr int ROUNDING_MS = 1;
    constexpr int RUN_MS = 3000;
    const int frames = gltest::displayCalls();

    Pass last{glutGet(GLUT_ELAPSED_TIME), 0};
    glutTimerFunc(COUNTER_PERIOD_MS, tickCounter, COUNTER_TIMER_VALUE);
    last.end = glutGet(GLUT_ELAPSED_TIME);
    const int runEnd = last.end + RUN_MS;

    int ticks = 0;
    double seconds = 0.0;
    for (Pass pass = runOnePass(); pass.start < runEnd; pass = runOnePass()) {
        if (viewer.counterSeconds == seconds) {
            ASSERT_LT(pass.start - last.end, PERIOD_MS + ROUNDING_MS)
                << "tick " << ticks + 1 << " overdue: " << pass.start - last.end
                << " ms after the pass of tick " << ticks << " ended";
            continue;
        }
        ++ticks;
        ASSERT_GE(pass.end - last.start, PERIOD_MS - ROUNDING_MS)
            << "tick " << ticks << " early: " << pass.end - last.start
            << " ms after the pass of tick " << ticks - 1 << " started";
        // Each tick adds exactly one tenth, however late it runs.
        seconds += 0.1;
        ASSERT_DOUBLE_EQ(viewer.counterSeconds, seconds);
        ASSERT_EQ(viewer.counterText, tenths(ticks));
        last = pass;
    }
    EXPECT_GT(ticks, 0);
    // The ticks asked for no frame: the test window's display handler never ran.
    EXPECT_EQ(gltest::displayCalls(), frames);
}

} // namespace
