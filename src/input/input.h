// User commands: the right-button pop-up menu with its two sub-menus, and the
// Escape key. Both only change the state; the next frame shows the change.
#pragma once

inline constexpr int MENU_SOLID = 10;
inline constexpr int MENU_WIREFRAME = 11;
inline constexpr int MENU_ANTIALIAS = 12;
inline constexpr int MENU_EXIT = 27; // the code of Escape, the key that does the same
inline constexpr unsigned char KEY_ESCAPE = 27;

// Creates the menus and attaches the main one to the right mouse button.
void buildMenus();

// GLUT's handler for all three menus: a shape value chooses that shape, the
// mode entries set the mode, the antialiasing entry turns line smoothing and
// blending on or off together, Exit quits; any other value does nothing.
void onMenu(int value);

// GLUT's keyboard handler: Escape quits, every other key is ignored.
void onKey(unsigned char key, int x, int y);
