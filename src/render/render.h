// Drawing: the projection kept matched to the window, and every frame with
// its shape and three-line text overlay.
#pragma once

inline constexpr double FIELD_OF_VIEW_DEG = 65.0; // vertical
inline constexpr double NEAR_PLANE = 1.0;
inline constexpr double FAR_PLANE = 20.0;

// The viewport and aspect ratio for a window size. A zero height counts as one
// so that nothing divides by zero; the width is taken as it comes.
struct Projection {
    int viewportWidth;
    int viewportHeight;
    double aspect;
};
constexpr Projection projectionFor(int width, int height) {
    const int h = height == 0 ? 1 : height;
    return {width, h, static_cast<double>(width) / static_cast<double>(h)};
}

// GLUT's reshape handler. Leaves the model-view matrix current.
void reshapeView(int width, int height);

// GLUT's display handler: the shape chosen, then the overlay, then the swap.
void drawScene();

// Draws text in a GLUT stroke font from the current origin, left to right.
void drawStrokeText(void* font, const char* text);
