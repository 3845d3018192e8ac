// Reading the description of the build under test that CMake writes for each
// test program of the suite, from its row in the table of builds.
#include "build.h"

#include "text_file.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace e2e {

namespace {

// Each desktop once: its name in the table of builds and in the tests' names,
// and what a failure message says of it.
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

Desktop desktopNamed(const std::string& name) {
    for (const DesktopNames& names : DESKTOP_NAMES) {
        if (name == names.name) {
            return names.desktop;
        }
    }
    throw std::invalid_argument("no desktop " + name);
}

int number(const std::string& text) {
    std::size_t end = 0;
    const int value = std::stoi(text, &end);
    if (end != text.size()) {
        throw std::invalid_argument("not a number: " + text);
    }
    return value;
}

// One of the two values a key may take, as the first or the second.
bool either(const std::string& value, const char* first, const char* second) {
    if (value != first && value != second) {
        throw std::invalid_argument(value + " is neither " + first + " nor " + second);
    }
    return value == first;
}

Build readBuild(const std::string& file) {
    if (!std::filesystem::is_regular_file(file)) {
        throw std::runtime_error("cannot read the build's description " + file);
    }
    Build read;
    std::map<std::string, int> seen;
    for (const std::string& line : testsupport::linesOf(testsupport::readFile(file))) {
        const std::size_t space = line.find(' ');
        if (line.empty()) {
            continue;
        }
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        ++seen[key];
        if (key == "name") {
            read.name = value;
        } else if (key == "command") {
            read.command.push_back(value);
        } else if (key == "probe") {
            read.probe.push_back(value);
        } else if (key == "environment") {
            read.environment.push_back(value);
        } else if (key == "line-ends") {
            read.crlfLines = either(value, "crlf", "lf");
        } else if (key == "pipe") {
            read.pipeBuffered = either(value, "buffered", "unbuffered");
        } else if (key == "patience-seconds") {
            read.patience = std::chrono::seconds(number(value));
        } else if (key == "desktop") {
            read.desktops.push_back(desktopNamed(value));
        } else if (key == "frame-corner") {
            const std::size_t at = value.find(' ');
            read.frameX = number(value.substr(0, at));
            read.frameY = number(at == std::string::npos ? "" : value.substr(at + 1));
        } else if (key == "frame-reach") {
            read.frameReach = number(value);
        } else if (key == "system-key") {
            read.systemKeys.push_back(value);
        } else {
            throw std::runtime_error(file + ": no such key " + key);
        }
    }
    // What every build states, once.
    for (const char* key : {"name", "line-ends", "pipe", "patience-seconds", "frame-corner",
                            "frame-reach"}) {
        if (seen[key] != 1) {
            throw std::runtime_error(file + " states " + key + " " + std::to_string(seen[key]) +
                                     " times, not once");
        }
    }
    if (read.command.empty() || read.probe.empty() || read.desktops.empty()) {
        throw std::runtime_error(file + " lacks its command, probe or desktops");
    }
    return read;
}

} // namespace

const Build& build() {
    static const Build chosen = readBuild(BUILD_DESCRIPTION);
    return chosen;
}

std::string desktopName(const testing::TestParamInfo<Desktop>& info) {
    return namesOf(info.param).name;
}

void PrintTo(Desktop desktop, std::ostream* out) {
    *out << namesOf(desktop).said;
}

std::string consoleText(const std::string& text) {
    if (!build().crlfLines) {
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
    std::vector<std::string> argv = build().command;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

} // namespace e2e
