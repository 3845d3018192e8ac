// Paragraphs split at blank lines, fields at the colon of a line that does not
// begin with a space or a tab, which continues the field before it.
#include "control_file.h"

#include "text_file.h"

namespace release {

using testsupport::linesOf;

std::optional<std::string> ControlParagraph::field(const std::string& name) const {
    const auto found = fields.find(name);
    return found == fields.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::vector<ControlParagraph> controlParagraphs(const std::string& text) {
    std::vector<ControlParagraph> paragraphs(1);
    std::string name;
    for (const std::string& line : linesOf(text)) {
        if (line.starts_with('#')) {
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            if (!paragraphs.back().text.empty()) {
                paragraphs.emplace_back();
            }
            continue;
        }
        ControlParagraph& paragraph = paragraphs.back();
        paragraph.text += line + "\n";
        if (line.starts_with(' ') || line.starts_with('\t')) {
            paragraph.fields[name] += "\n" + line;
        } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            name = line.substr(0, colon);
            const std::size_t value = line.find_first_not_of(" \t", colon + 1);
            paragraph.fields[name] = value == std::string::npos ? "" : line.substr(value);
        }
    }
    if (paragraphs.back().text.empty()) {
        paragraphs.pop_back();
    }
    return paragraphs;
}

} // namespace release
