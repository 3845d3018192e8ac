// Start-up and exit of the viewer: the window it asks GLUT for, the fixed
// graphics state with the console report, and the one way out.
#pragma once

#include "app/project_facts.h"

inline constexpr const char* WINDOW_TITLE = "Quelvane (Brastel Ondrel)";
inline constexpr int WINDOW_WIDTH = 350;
inline constexpr int WINDOW_HEIGHT = 350;
inline constexpr int WINDOW_X = 100;
inline constexpr int WINDOW_Y = 100;

inline constexpr const char* CREDITS_TEXT =
    "\nAuteur: " QUELVANE_AUTHOR "\n" QUELVANE_HOMEPAGE "\n";

// Hands the command line to GLUT, which takes the X options it knows (-display,
// -geometry, ...), and opens the viewer's double-buffered RGB window with a depth
// buffer at its size and place, with this title. Its context is current after.
// The viewer's is WINDOW_TITLE; the GL tests and the benchmark open the same
// window under titles of their own, so that no test takes theirs for a viewer's.
void openWindow(int* argc, char** argv, const char* title);

// Prints the OpenGL implementation's three strings (one the driver does not give
// as "(null)") and the key help, starts the rotation clock and sets the light,
// material and the rest of the fixed state. Needs the window's context current.
void initGraphics();

// Prints the credits and ends the process with status 1.
[[noreturn]] void quitWithCredits();
