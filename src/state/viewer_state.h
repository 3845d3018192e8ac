// The one record of everything that changes while the viewer runs. It needs
// nothing from GL or the drawing code, so every part of the program can read it.
#pragma once

#include "state/shape_values.h"

#include <cstddef>
#include <cstdint>

// The two texts' buffers, as the record lays them out, each with room to
// spare: the longest shape name, "Dodecahedron", takes 13 of its 15 bytes
// (shapes.h asserts that every name fits), and the counter's longest text,
// "3600.1", 7 of its 52; formatCounter cuts any text to its buffer all the same.
inline constexpr std::size_t SHAPE_NAME_SIZE = 15;
inline constexpr std::size_t COUNTER_TEXT_SIZE = 52;

// All mutable state of the program. It is read and written directly by the
// handlers, one at a time on GLUT's thread; any other mutable global is a bug.
struct ViewerState {
    std::int32_t lastElapsedMs = 0; // GLUT's clock at the previous rotation step
    float angleZ = 0.0F;            // degrees, in [0, 360)
    float angleX = 0.0F;
    float angleY = 0.0F;
    std::int32_t shapeId = SHAPE_CUBE;        // always a catalogue value
    char shapeName[SHAPE_NAME_SIZE] = "Cube"; // the shape the latest frame drew
    bool solid = true;                        // false: wireframe
    char counterText[COUNTER_TEXT_SIZE] = "0";
    double counterSeconds = 0.0; // tenths accumulate here; shown through counterText
    bool antialias = false;      // mirrors GL_LINE_SMOOTH and GL_BLEND
};

// The single instance, ready before main runs.
extern ViewerState viewer;
