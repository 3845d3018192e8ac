// Reading the description of the build under test that CMake writes for each
// registration of the suite.
#include "build.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace e2e {

namespace {

Build hostBuild() {
    Build host;
    host.name = "host";
    host.command = {QUELVANE_BINARY};
    host.probe = {GL_STRINGS_BINARY};
    host.desktops = {Desktop::Bare, Desktop::Openbox};
    return host;
}

Desktop desktopNamed(const std::string& name) {
    if (name == "Bare") {
        return Desktop::Bare;
    }
    if (name == "Openbox") {
        return Desktop::Openbox;
    }
    throw std::invalid_argument("no desktop " + name);
}

Build readBuild(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read the build's description " + file);
    }
    Build read;
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        if (line.empty() || space == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "name") {
            read.name = value;
        } else if (key == "command") {
            read.command.push_back(value);
        } else if (key == "probe") {
            read.probe.push_back(value);
        } else if (key == "environment") {
            read.environment.push_back(value);
        } else if (key == "line-ends") {
            read.crlfLines = value == "crlf";
        } else if (key == "patience-seconds") {
            read.patience = std::chrono::seconds(std::stoi(value));
        } else if (key == "desktop") {
            read.desktops.push_back(desktopNamed(value));
        } else if (key == "frame-corner") {
            const std::size_t at = value.find(' ');
            read.frameX = std::stoi(value.substr(0, at));
            read.frameY = std::stoi(value.substr(at + 1));
        } else if (key == "frame-reach") {
            read.frameReach = std::stoi(value);
        } else if (key == "pipe") {
            read.pipeBuffered = value == "buffered";
        } else if (key == "system-key") {
            read.systemKeys.push_back(value);
        } else if (key == "wine-prefix-template") {
            read.winePrefixTemplate = value;
        } else if (key == "wine-server") {
            read.wineServer = value;
        } else {
            throw std::runtime_error(file + ": no such key " + key);
        }
    }
    if (read.name.empty() || read.command.empty() || read.probe.empty() || read.desktops.empty()) {
        throw std::runtime_error(file + " lacks its name, command, probe or desktops");
    }
    return read;
}

} // namespace

const Build& build() {
    static const Build chosen = [] {
        const char* file = std::getenv("QUELVANE_E2E_BUILD");
        return file != nullptr && *file != '\0' ? readBuild(file) : hostBuild();
    }();
    return chosen;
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
