// The arithmetic of the rotation and of the tenths counter, as tables of cases.
#include "anim/anim.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// The delta must be right modulo 2^32. From MAX - 5 to MIN + 4 the plain difference is 10 - 2^32,
// which wraps to 10; computed in signed 32-bit arithmetic it would overflow.
TEST(ClockDelta, DifferenceOfTwoReadingsAlsoAcrossTheClocksWrap) {
    struct Case {
        std::int32_t now, last, delta;
    };
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {0, 0, 0},
        {1000, 1000, 0},
        {1016, 1000, 16},
        {20000, 0, 20000},
        {MIN + 4, MAX - 5, 10}, // the signed reading wrapped past its largest
                                // value
        {3, -7, 10},            // the reading wrapped past 2^32 as an unsigned count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clockDelta(c.now, c.last), c.delta) << c.now << " - " << c.last;
    }
}

// The rates are one degree per 35 ms about x and z and one per 30 ms about y. An angle that
// reaches 360 becomes 0 instead of keeping the remainder: 20000 ms is about 571 degrees about x,
// yet 0 is expected, not 211. Each axis restarts by itself, as the case where only y lands on 360
// shows.
TEST(TurnAngles, StepsScaleWithTheElapsedTime) {
    struct Case {
        const char* what;
        Angles before;
        std::int32_t delta;
        Angles after;
    };
    const Case cases[] = {
        {"no time passed", {12.5F, 100.0F, 359.5F}, 0, {12.5F, 100.0F, 359.5F}},
        {"35 ms: one degree about x and z", {0, 0, 0}, 35, {1.0F, 1.0F, 35.0F / 30.0F}},
        {"30 ms: one degree about y",
         {10, 20, 30},
         30,
         {10.0F + 30.0F / 35.0F, 20.0F + 30.0F / 35.0F, 31.0F}},
        {"one second", {0, 0, 0}, 1000, {1000.0F / 35.0F, 1000.0F / 35.0F, 1000.0F / 30.0F}},
        {"a 20 s stall passes 360 on every axis", {0, 0, 0}, 20000, {0, 0, 0}},
        {"a stall from high angles", {300, 200, 100}, 20000, {0, 0, 0}},
        {"landing exactly on 360", {359.0F, 359.0F, 359.0F}, 35, {0.0F, 0.0F, 0.0F}},
        {"y lands on 360, x and z just short of it",
         {359.0F, 359.0F, 359.0F},
         30,
         {359.0F + 30.0F / 35.0F, 359.0F + 30.0F / 35.0F, 0.0F}},
        {"just below 360 stays",
         {std::nextafter(360.0F, 0.0F), std::nextafter(360.0F, 0.0F), 1.0F},
         0,
         {std::nextafter(360.0F, 0.0F), std::nextafter(360.0F, 0.0F), 1.0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Angles a = turnAngles(c.before, c.delta);
        // Compared within a few units in the last place, since the expected sums may round
        // differently from the computed ones.
        EXPECT_FLOAT_EQ(a.z, c.after.z);
        EXPECT_FLOAT_EQ(a.x, c.after.x);
        EXPECT_FLOAT_EQ(a.y, c.after.y);
    }
}

TEST(TurnAngles, TheRestartIsExactlyZeroAndDropsTheExcess) {
    // 700 ms takes x and z to 370 and y to about 373.3, so carrying the excess over would leave 10
    // and 13.3.
    const Angles a = turnAngles({350.0F, 350.0F, 350.0F}, 700); // +20 and +23.3 degrees
    EXPECT_EQ(a.z, 0.0F);
    EXPECT_EQ(a.x, 0.0F);
    EXPECT_EQ(a.y, 0.0F);
    // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(a.z));
}

TEST(TurnAngles, MinutesOfFramesStayInOneTurnAndTrackTheClock) {
    // Frames of 16 and 17 ms for five minutes. After each restart at 0 an angle
    // must again equal the time since that restart times its rate.
    Angles angles{0, 0, 0};
    std::int32_t elapsed = 0;
    std::int32_t restartXZ = 0;
    std::int32_t restartY = 0;
    int turnsXZ = 0;
    int turnsY = 0;
    for (int frame = 0; elapsed < 5 * 60 * 1000; ++frame) {
        // The pattern 17, 16, 16 gives 49 ms every three frames, so the steps are uneven as well
        // as small.
        const std::int32_t delta = frame % 3 == 0 ? 17 : 16;
        const Angles next = turnAngles(angles, delta);
        elapsed += delta;
        // Angles only grow between restarts, so a drop marks one. The time is noted after this
        // frame's delta is added, because the angle is 0 at the end of the frame and the excess is
        // gone.
        if (next.x < angles.x) {
            restartXZ = elapsed;
            ++turnsXZ;
        }
        if (next.y < angles.y) {
            restartY = elapsed;
            ++turnsY;
        }
        angles = next;
        ASSERT_GE(angles.x, 0.0F);
        ASSERT_LT(angles.x, 360.0F);
        ASSERT_GE(angles.y, 0.0F);
        ASSERT_LT(angles.y, 360.0F);
        ASSERT_EQ(angles.z, angles.x); // same rate, same steps
        // A turn about x adds up some 770 float steps; the tolerance allows for their rounding,
        // while a lost or doubled frame, nearly half a degree, would still fail.
        ASSERT_NEAR(angles.x, (elapsed - restartXZ) / 35.0, 2e-3) << "at " << elapsed << " ms";
        ASSERT_NEAR(angles.y, (elapsed - restartY) / 30.0, 2e-3) << "at " << elapsed << " ms";
    }
    // One turn takes 12.6 s about x and z, 10.8 s about y, plus at most a frame.
    EXPECT_GE(turnsXZ, 300000 / (12600 + 17));
    // Integer division brings both bounds to 23 here and to 27 for y, so each pair admits exactly
    // one count.
    EXPECT_LE(turnsXZ, 300000 / 12600);
    EXPECT_GE(turnsY, 300000 / (10800 + 17));
    EXPECT_LE(turnsY, 300000 / 10800);
}

// The k-th tick's text written independently of the floating-point counter.
std::string tenths(long k) {
    std::string text = std::to_string(k / 10);
    // Whole numbers get no point: 10 gives "1", 15 gives "1.5" and 36001 gives "3600.1".
    if (k % 10 != 0) {
        text += "." + std::to_string(k % 10);
    }
    return text;
}

// What one tick displayed, and the value carried into the next; the two differ where the counter
// restarts.
struct Tick {
    std::string text;
    double kept;
};

// Advances the caller's seconds in place, so a further call goes on where the last one stopped.
// The text is copied into each Tick because the buffer is reused.
std::vector<Tick> runTicks(double& seconds, long count) {
    std::vector<Tick> ticks;
    char text[COUNTER_TEXT_SIZE];
    for (long i = 0; i < count; ++i) {
        const CounterTick tick = countTenth(seconds);
        formatCounter(tick.shown, text, sizeof text);
        seconds = tick.kept;
        ticks.push_back({text, seconds});
    }
    return ticks;
}

constexpr long CYCLE = 36001; // ticks from 0.1 to 3600.1

TEST(Counter, EveryTickOfACycleShowsTheExactTenths) {
    double seconds = 0.0;
    const std::vector<Tick> ticks = runTicks(seconds, CYCLE);
    for (long k = 1; k <= CYCLE; ++k) {
        // Ticks count from 1 and the vector from 0, so tick 36000 is ticks[35999].
        const Tick& tick = ticks[k - 1];
        ASSERT_EQ(tick.text, tenths(k)) << "tick " << k;
        ASSERT_LE(tick.text.size(), 6U);
        ASSERT_GE(tick.kept, 0.0);
        ASSERT_LE(tick.kept, 3600.0);
    }
    EXPECT_EQ(ticks[9].text, "1"); // whole numbers without a point
    EXPECT_EQ(ticks[35999].text, "3600");
    EXPECT_NE(ticks[35999].kept, 0.0); // just below 3600: no restart yet
    // The last tick still shows 3600.1 although the kept value is already 0; the next tick
    // therefore shows 0.1, and 0 itself is not displayed.
    EXPECT_EQ(ticks[36000].text, "3600.1");
    EXPECT_EQ(ticks[36000].kept, 0.0);
}

TEST(Counter, CyclesRepeatExactlyAndNeverShowZeroAgain) {
    double seconds = 0.0;
    const std::vector<Tick> first = runTicks(seconds, CYCLE);
    // The restart must be exactly 0.0: the second cycle then repeats the same additions from the
    // same start, which is why kept values can be compared below without a tolerance.
    EXPECT_EQ(seconds, 0.0);
    const std::vector<Tick> second = runTicks(seconds, CYCLE);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(second[i].text, first[i].text) << "tick " << i + 1;
        ASSERT_EQ(second[i].kept, first[i].kept) << "tick " << i + 1;
        ASSERT_NE(second[i].text, "0");
    }
    EXPECT_EQ(runTicks(seconds, 1).front().text, "0.1");
}

TEST(Counter, TextIgnoresTheLocalesDecimalComma) {
    // Copied into a string, because a later setlocale may overwrite the storage the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The second locale is tried only if the first is missing. A failed setlocale changes nothing,
    // so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr &&
        std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    char printed[16];
    // A control: plain snprintf follows the locale, so its comma proves that the text from
    // formatCounter was put to a real test.
    std::snprintf(printed, sizeof printed, "%.7g", 0.5);
    char text[COUNTER_TEXT_SIZE];
    formatCounter(1234.5, text, sizeof text);
    // The locale belongs to the whole process, so it is put back before the checks and cannot
    // affect later tests.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_STREQ(printed, "0,5"); // the locale is really in force
    EXPECT_STREQ(text, "1234.5");
}

TEST(Counter, TextStaysWithinItsBuffer) {
    // "3600.1" needs 7 bytes with its terminator and "1.5" exactly 4, so the two calls fall on
    // either side of the limit. The x filling means that a terminator found afterwards was written
    // by formatCounter.
    char text[4] = {'x', 'x', 'x', 'x'};
    formatCounter(3600.1, text, sizeof text); // does not fit: nothing but the terminator
    EXPECT_STREQ(text, "");
    formatCounter(1.5, text, sizeof text);
    EXPECT_STREQ(text, "1.5");
}

} // namespace
