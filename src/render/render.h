// Drawing: the projection kept matched to the window, and every frame with
// its shape and three-line text overlay.
#pragma once

inline constexpr double FIELD_OF_VIEW_DEG = 65.0; // vertical
inline constexpr double NEAR_PLANE = 1.0;
inline constexpr double FAR_PLANE = 20.0;

// GLUT's reshape handler: viewport and perspective follow the window. A zero
// height counts as one so that nothing divides by zero; the width is taken as
// it comes. Leaves the model-view matrix current.
void reshapeView(int width, int height);

// GLUT's display handler: the shape chosen, then the overlay, then the swap.
void drawScene();
