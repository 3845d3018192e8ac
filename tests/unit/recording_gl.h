// A stand-in for the OpenGL, GLU and GLUT functions the viewer calls, linked
// instead of the real libraries. Each call is written down with its arguments
// as readable text ("glEnable(GL_DEPTH_TEST)", "glutTimerFunc(100, tickCounter,
// 100)"), the program's handlers by their names, so whole call sequences can
// be compared without a display. The answers GL and GLUT would give (strings,
// clock, menu ids) come from here and are set by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace recording {

// Calls made since the last reset, oldest first.
std::vector<std::string>& calls();

// What the stand-in answers. A string may be nullptr, as a driver that gives
// none answers.
struct Answers {
    std::int32_t elapsedMs = 0; // glutGet(GLUT_ELAPSED_TIME)
    const char* vendor = "Stand-in Vendor";
    const char* renderer = "Stand-in Renderer";
    const char* version = "0.0 Stand-in";
};
Answers& answers();

// The menus as GLUT would hold them: created with ids 1, 2, 3 ... in order, the
// entries added to whichever menu is current, as GLUT does.
struct MenuEntry {
    std::string label;
    int value;    // the value handed to the handler, or the sub-menu's id
    bool subMenu; // true: value is a menu id
};
struct Menu {
    std::string handler;
    std::vector<MenuEntry> entries;
};
struct Menus {
    std::vector<Menu> created;   // id n is created[n - 1]
    int current = 0;             // 0: none yet
    std::map<int, int> attached; // mouse button -> menu id
};
Menus& menus();

// The menus as the user meets them: each attached button's menu with its
// entries indented under it, sub-menus followed by id; menus no button reaches
// are listed after them.
std::string menuTree();

// Forgets every call and menu and restores the default answers.
void reset();

// A test that starts from a fresh recording and the viewer's state at its start
// values, and leaves the state so for the next.
class Fresh : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Numbers as they are recorded: the shortest text that reads back to the same
// value ("0.9" for 0.9F, "65" for 65.0).
std::string number(float value);
std::string number(double value);

// Lines joined with newlines, so that gtest shows a line-by-line diff of two
// call sequences that differ.
std::string lines(const std::vector<std::string>& list);

} // namespace recording
