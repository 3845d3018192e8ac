// The handlers that move the scene on; the arithmetic lives in anim.h.
#include "anim/anim.h"

#include "state/viewer_state.h"

#include <GL/glut.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

void formatCounter(double seconds, char* text, std::size_t size) {
    if (size == 0) {
        return;
    }
    // to_chars, unlike printf, ignores the locale's decimal separator.
    const std::to_chars_result result =
        std::to_chars(text, text + size - 1, seconds, std::chars_format::general, COUNTER_DIGITS);
    *(result.ec == std::errc{} ? result.ptr : text) = '\0';
}

void advanceRotation() {
    const std::int32_t now = glutGet(GLUT_ELAPSED_TIME);
    const std::int32_t delta = clockDelta(now, viewer.lastElapsedMs);
    viewer.lastElapsedMs = now;
    const Angles turned =
        turnAngles({.z = viewer.angleZ, .x = viewer.angleX, .y = viewer.angleY}, delta);
    viewer.angleZ = turned.z;
    viewer.angleX = turned.x;
    viewer.angleY = turned.y;
    glutPostRedisplay(); // the only source of frames, so the picture never stops
}

void tickCounter(int /*value*/) {
    // Re-armed first: a tick that runs late delays its successor no further.
    glutTimerFunc(COUNTER_PERIOD_MS, tickCounter, COUNTER_TIMER_VALUE);
    const CounterTick tick = countTenth(viewer.counterSeconds);
    formatCounter(tick.shown, viewer.counterText, sizeof viewer.counterText);
    viewer.counterSeconds = tick.kept;
}
