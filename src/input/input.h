// User commands: the right-button pop-up menu with its two sub-menus, and the
// Escape key. Both only change the state; the next frame shows the change.
#pragma once

#include <cstdint>

inline constexpr int MENU_SOLID = 10;
inline constexpr int MENU_WIREFRAME = 11;
inline constexpr int MENU_ANTIALIAS = 12;
inline constexpr int MENU_EXIT = 27; // the code of Escape, the key that does the same
inline constexpr unsigned char KEY_ESCAPE = 27;

// The part of the state that the menus change.
struct MenuState {
    std::int32_t shapeId;
    bool solid;
    bool antialias;
};

// What a menu value asks for: the new state, whether line smoothing and
// blending go on or off with it, and whether to quit.
enum class LineSmoothing : std::uint8_t { Unchanged, SwitchOn, SwitchOff };
struct MenuDecision {
    MenuState state;
    LineSmoothing smoothing;
    bool quit;
};
MenuDecision decideMenu(MenuState current, int value);

// Creates the menus and attaches the main one to the right mouse button.
void buildMenus();

// GLUT's handler for all three menus.
void onMenu(int value);

// GLUT's keyboard handler: Escape quits, every other key is ignored.
void onKey(unsigned char key, int x, int y);
