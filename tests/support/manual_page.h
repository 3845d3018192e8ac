// A manual page in the man macros, read the way man shows it to a reader: its
// header, then its sections, each a run of paragraphs, plain (.PP) or tagged
// (.TP), whose text is kept in the fonts it is set in. The tests compare what
// the page says with the program through this reading rather than through its
// source lines, so that a new line break, or another macro setting the same
// words, changes nothing; and a request or escape it does not know stops it
// with an error rather than letting it pass over words unread.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

enum class Font { Roman, Bold, Italic };

// The text without the spaces around it.
inline std::string withoutOuterSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return "";
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Text as it reads: runs of one font each, no two neighbours in the same font.
struct RoffText {
    struct Run {
        Font font;
        std::string text;
    };
    std::vector<Run> runs;

    void append(Font font, const std::string& text) {
        if (text.empty()) {
            return;
        }
        if (!runs.empty() && runs.back().font == font) {
            runs.back().text += text;
        } else {
            runs.push_back({font, text});
        }
    }

    std::string plain() const {
        std::string text;
        for (const Run& run : runs) {
            text += run.text;
        }
        return text;
    }

    // The texts of the runs in that font, in order, without the spaces around them.
    std::vector<std::string> inFont(Font font) const {
        std::vector<std::string> texts;
        for (const Run& run : runs) {
            if (run.font == font) {
                texts.push_back(withoutOuterSpaces(run.text));
            }
        }
        return texts;
    }
};

struct ManualParagraph {
    bool tagged = false; // a .TP paragraph, whose tag is set apart from its body
    RoffText tag;
    RoffText body;
};

struct ManualSection {
    std::string name; // as .SH gives it: "EXIT STATUS"
    std::vector<ManualParagraph> paragraphs;

    // The section's text, a paragraph a line, a tag before its body.
    std::string plain() const {
        std::string text;
        for (const ManualParagraph& paragraph : paragraphs) {
            if (paragraph.tagged) {
                text += paragraph.tag.plain() + " ";
            }
            text += paragraph.body.plain() + "\n";
        }
        return text;
    }

    std::vector<const ManualParagraph*> tagged() const {
        std::vector<const ManualParagraph*> entries;
        for (const ManualParagraph& paragraph : paragraphs) {
            if (paragraph.tagged) {
                entries.push_back(&paragraph);
            }
        }
        return entries;
    }
};

struct ManualPage {
    std::vector<std::string> header; // the arguments of .TH
    std::vector<ManualSection> sections;

    // Throws for a section the page does not have: every check needs its text.
    const ManualSection& section(std::string_view name) const {
        const auto found = std::find_if(sections.begin(), sections.end(),
                                        [name](const ManualSection& s) { return s.name == name; });
        if (found == sections.end()) {
            throw std::runtime_error("the manual has no section " + std::string(name));
        }
        return *found;
    }

    // The whole text, a section a line block.
    std::string plain() const {
        std::string text;
        for (const ManualSection& section : sections) {
            text += section.name + "\n" + section.plain();
        }
        return text;
    }
};

// A roff request's arguments, quoted ones as one: `.TH NAME 1 "December 2026"`.
inline std::vector<std::string> roffArguments(const std::string& line) {
    std::vector<std::string> arguments;
    std::size_t at = line.find(' ');
    while (at != std::string::npos && at < line.size()) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) {
            break;
        }
        const bool quoted = line[at] == '"';
        const std::size_t end = quoted ? line.find('"', at + 1) : line.find(' ', at);
        arguments.push_back(line.substr(at + (quoted ? 1 : 0), end - at - (quoted ? 1 : 0)));
        at = end == std::string::npos ? end : end + 1;
    }
    return arguments;
}

namespace roff {

// Text with its escapes read, in the font it starts in; \fB, \fI and \fR change
// it, \fP goes back to that font.
inline void appendEscaped(RoffText& out, Font font, const std::string& text) {
    const Font start = font;
    std::string pending;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            pending += text[i];
            continue;
        }
        if (i + 1 >= text.size()) {
            throw std::runtime_error("a line that ends in a lone backslash: " + text);
        }
        const char escape = text[++i];
        if (escape == '-') {
            pending += '-';
        } else if (escape == '%' || escape == '&') {
            // hyphenation and zero-width marks: nothing to read
        } else if (escape == 'e' || escape == '\\') {
            pending += '\\';
        } else if (escape == ' ') {
            pending += ' ';
        } else if (escape == '(' && text.compare(i + 1, 2, "lq") == 0) {
            pending += "\u201c";
            i += 2;
        } else if (escape == '(' && text.compare(i + 1, 2, "rq") == 0) {
            pending += "\u201d";
            i += 2;
        } else if (escape == 'f' && i + 1 < text.size() &&
                   std::string_view("BIRP").find(text[i + 1]) != std::string_view::npos) {
            out.append(font, pending);
            pending.clear();
            switch (text[++i]) {
            case 'B':
                font = Font::Bold;
                break;
            case 'I':
                font = Font::Italic;
                break;
            case 'R':
                font = Font::Roman;
                break;
            default: // P: the previous font, which for one line or argument is its own
                font = start;
            }
        } else {
            throw std::runtime_error("an escape the manual reader does not know, \\" +
                                     std::string(1, escape) + ", in: " + text);
        }
    }
    out.append(font, pending);
}

// The fonts of the macros that set their arguments in one font (.B, .I), or in
// two alternating ones without space between (.BR, .RB, ...); false for others.
inline bool macroFonts(const std::string& name, std::vector<Font>& fonts) {
    const auto fontOf = [](char letter) {
        return letter == 'B' ? Font::Bold : letter == 'I' ? Font::Italic : Font::Roman;
    };
    static const std::vector<std::string> ALTERNATING{"BR", "RB", "BI", "IB", "IR", "RI"};
    if (name == "B" || name == "I") {
        fonts = {fontOf(name[0])};
        return true;
    }
    if (std::find(ALTERNATING.begin(), ALTERNATING.end(), name) != ALTERNATING.end()) {
        fonts = {fontOf(name[0]), fontOf(name[1])};
        return true;
    }
    return false;
}

} // namespace roff

inline ManualPage readManualPage(const std::string& source) {
    ManualPage page;
    bool tagNext = false; // the line after .TP is the tag
    std::string line;
    const auto fail = [&line](const std::string& what) {
        throw std::runtime_error("the manual reader stops at " + what + ": " + line);
    };
    const auto paragraph = [&]() -> ManualParagraph& {
        if (page.sections.empty()) {
            fail("text before the first section");
        }
        std::vector<ManualParagraph>& paragraphs = page.sections.back().paragraphs;
        if (paragraphs.empty()) {
            paragraphs.emplace_back();
        }
        return paragraphs.back();
    };
    // A new paragraph, unless the current one has nothing in it yet.
    const auto fresh = [&]() -> ManualParagraph& {
        ManualParagraph& current = paragraph();
        if (!current.tagged && current.body.runs.empty()) {
            return current;
        }
        return page.sections.back().paragraphs.emplace_back();
    };
    // Where the next words go, with the space that a line break makes between lines.
    const auto target = [&]() -> RoffText& {
        ManualParagraph& current = paragraph();
        RoffText& text = tagNext ? current.tag : current.body;
        tagNext = false;
        if (!text.runs.empty()) {
            text.append(Font::Roman, " ");
        }
        return text;
    };
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        line = source.substr(start, end - start);
        start = end + 1;
        if (line.starts_with(".\\\"") || line.starts_with("'\\\"") || line == ".") {
            continue; // a comment, or an empty request
        }
        if (const std::size_t comment = line.find("\\\""); comment != std::string::npos) {
            line.resize(comment);
        }
        if (!line.starts_with('.')) {
            if (!line.empty()) {
                roff::appendEscaped(target(), Font::Roman, line);
            }
            continue;
        }
        const std::string name = line.substr(1, line.find(' ') - 1);
        const std::vector<std::string> arguments = roffArguments(line);
        std::vector<Font> fonts;
        if (name == "TH") {
            page.header = arguments;
        } else if (name == "SH") {
            if (arguments.empty()) {
                fail("a heading without its name");
            }
            std::string heading = arguments.front();
            for (std::size_t i = 1; i < arguments.size(); ++i) {
                heading += " " + arguments[i];
            }
            page.sections.push_back({heading, {}});
            tagNext = false;
        } else if (name == "PP" || name == "LP" || name == "P") {
            fresh();
            tagNext = false;
        } else if (name == "TP") {
            fresh().tagged = true;
            tagNext = true;
        } else if (roff::macroFonts(name, fonts)) {
            if (arguments.empty()) {
                fail("a font macro without words");
            }
            RoffText& text = target();
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                // .B and .I keep the spaces between their words; the others join them.
                const std::string word =
                    fonts.size() == 1 && i > 0 ? " " + arguments[i] : arguments[i];
                roff::appendEscaped(text, fonts[i % fonts.size()], word);
            }
        } else {
            fail("a request it does not know");
        }
    }
    return page;
}

} // namespace testsupport
