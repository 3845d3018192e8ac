// The viewer's pop-up menu as the user meets it, top to bottom: every label, the
// value its entry hands to the menu handler and the menu it opens. Written once
// for every test.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace menutree {

struct Entry {
    const char* label;
    int value; // what the handler receives; SUB_MENU for an entry that opens a menu
    std::span<const Entry> opens{}; // the entries of the menu it opens
};
inline constexpr int SUB_MENU = -1;

inline constexpr std::array<Entry, 2> MODE{{{"Solid", 10}, {"Wireframe", 11}}};
inline constexpr std::array<Entry, 9> SHAPES{{
    {"Cube", 1001},
    {"Sphere", 1002},
    {"Cone", 1003},
    {"Torus", 1004},
    {"Dodecahedron", 1005},
    {"Octahedron", 1006},
    {"Tetrahedron", 1007},
    {"Icosahedron", 1008},
    {"Teapot", 1009},
}};
inline constexpr std::array<Entry, 4> MAIN{{
    {"Mode", SUB_MENU, MODE},
    {"Geometric Object", SUB_MENU, SHAPES},
    {"Antialiasing on/off", 12},
    {"Exit (esc)", 27},
}};

// A menu's labels, top to bottom.
template <std::size_t N> std::vector<std::string> labels(const std::array<Entry, N>& menu) {
    std::vector<std::string> texts;
    for (const Entry& entry : menu) {
        texts.emplace_back(entry.label);
    }
    return texts;
}

} // namespace menutree
