// Animation: the rotation advanced from GLUT's clock at every idle moment, and
// the tenths counter advanced by a timer that re-arms itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

inline constexpr unsigned COUNTER_PERIOD_MS = 100;
inline constexpr int COUNTER_TIMER_VALUE = 100; // handed back by GLUT, not used

// Degrees per millisecond. Extended precision: each step is rounded to float once.
inline constexpr long double RATE_XZ = 1.0L / 35.0L;
inline constexpr long double RATE_Y = 1.0L / 30.0L;
inline constexpr float FULL_TURN = 360.0F;

inline constexpr double COUNTER_STEP = 0.1;
inline constexpr float COUNTER_WRAP = 3600.0F;
inline constexpr int COUNTER_DIGITS = 7;

// Milliseconds between two clock readings; right across a wrap of the 32-bit clock.
constexpr std::int32_t clockDelta(std::int32_t now, std::int32_t last) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                     static_cast<std::uint32_t>(last));
}

struct Angles {
    float z, x, y;
};

// The angles after deltaMs milliseconds. An angle that reaches a full turn
// restarts at exactly 0; the part beyond 360 is dropped.
constexpr Angles turnAngles(Angles angles, std::int32_t deltaMs) {
    const auto step = [deltaMs](float angle, long double rate) {
        return static_cast<float>(angle + (deltaMs * rate));
    };
    Angles turned{
        .z = step(angles.z, RATE_XZ), .x = step(angles.x, RATE_XZ), .y = step(angles.y, RATE_Y)};
    for (float* angle : {&turned.z, &turned.x, &turned.y}) {
        if (*angle >= FULL_TURN) {
            *angle = 0.0F;
        }
    }
    return turned;
}

// One tick of the counter: the value it shows, and the value it keeps, which
// is 0 once the shown value has passed 3600.
struct CounterTick {
    double shown;
    double kept;
};
constexpr CounterTick countTenth(double seconds) {
    const double shown = seconds + COUNTER_STEP;
    return {.shown = shown, .kept = shown > COUNTER_WRAP ? 0.0 : shown};
}

// The counter as the overlay shows it: 7 significant digits, shortest form
// ("0.1", "1", "3600.1"), "." as separator in every locale. Always terminated.
void formatCounter(double seconds, char* text, std::size_t size);

// GLUT's idle handler: turns the shape by the time elapsed and asks for a frame.
void advanceRotation();

// GLUT's timer handler: re-arms itself, then adds a tenth to the counter.
void tickCounter(int value);
