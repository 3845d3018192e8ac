// The real OpenGL context the GL tests run in: one private Xvfb and one GLUT
// window of the viewer's size, made when the tests start, not when they are listed.
#pragma once

#include "image.h"

#include "state/viewer_state.h"

namespace gltest {

// Lets GLUT process pending window events (mapping, exposure) without entering its loop.
void pumpEvents();

// How often GLUT has called the test window's display handler.
int displayCalls();

// Puts the program's state record back to its start values.
void resetViewer();

// The front buffer, as the last swap left it, over the whole viewport.
testsupport::Image readFrontBuffer();

} // namespace gltest
