// The files the tests read what a program or package says from: whole, or line
// by line (each line without its line feed).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The file's bytes; nothing for a file that cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text up to its first line feed.
inline std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The last part of a long log, for a failure message.
inline std::string lastPart(const std::string& text) {
    constexpr std::size_t KEEP = 6000;
    return text.size() <= KEEP ? text : "..." + text.substr(text.size() - KEEP);
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace testsupport
