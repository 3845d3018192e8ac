// Files in Debian's control format (debian/control, debian/copyright,
// debian/tests/control, a package's control fields, a copyright file a
// package ships): the release's checks' one reader of the format.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace release {

struct ControlParagraph {
    // Its lines as they stand, each with its line feed: what a notice that
    // quotes the paragraph must hold word for word.
    std::string text;
    // Each field's value without the spaces after the colon, continuation
    // lines joined to it with newlines.
    std::map<std::string, std::string> fields;

    std::optional<std::string> field(const std::string& name) const;
};

// The paragraphs, without the comment lines, which are no part of any, and
// without the empty (or blank-looking) lines between them.
std::vector<ControlParagraph> controlParagraphs(const std::string& text);

} // namespace release
