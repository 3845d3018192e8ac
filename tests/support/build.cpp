// What the end-to-end tests make of the row of the build they drive: its
// desktops' names, its console's text and its command lines.
#include "build.h"

#include <algorithm>

namespace e2e {

namespace {

// Each desktop once: its name in the tests' names, and what a failure message
// says of it.
struct DesktopNames {
    Desktop desktop;
    const char* name;
    const char* said;
};
constexpr DesktopNames DESKTOP_NAMES[] = {
    {Desktop::Bare, "Bare", "a bare X server"},
    {Desktop::Openbox, "Openbox", "Openbox"},
};

const DesktopNames& namesOf(Desktop desktop) {
    return *std::find_if(std::begin(DESKTOP_NAMES), std::end(DESKTOP_NAMES),
                         [&](const DesktopNames& names) { return names.desktop == desktop; });
}

} // namespace

std::vector<std::string> strings(std::span<const std::string_view> words) {
    return {words.begin(), words.end()};
}

std::string desktopName(const testing::TestParamInfo<Desktop>& info) {
    return namesOf(info.param).name;
}

void PrintTo(Desktop desktop, std::ostream* out) {
    *out << namesOf(desktop).said;
}

std::string consoleText(const std::string& text) {
    if (build().lineEnds == LineEnds::LF) {
        return text;
    }
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::vector<std::string> command(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = strings(build().command);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

} // namespace e2e
