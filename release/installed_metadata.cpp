// Reads the desktop entry, the metainfo, the manual's header and debian/'s files,
// and compares each statement they make of the program with its source.
#include "installed_metadata.h"

#include "anim/anim.h"
#include "app/project_facts.h"
#include "app/startup.h"
#include "control_file.h"
#include "input/input.h"
#include "manual_page.h"
#include "menu_tree.h"
#include "overlay.h"
#include "process.h"
#include "prose.h"
#include "state/viewer_state.h"
#include "text_file.h"
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace release {

namespace {

namespace fs = std::filesystem;
using testsupport::CommandResult;
using testsupport::runCommand;

const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;

// Licences by the first line of their text in LICENSE, with the SPDX id that
// AppStream uses and the name that Debian's copyright format gives them.
struct Licence {
    const char* title;
    const char* spdx;
    const char* debian;
};
constexpr Licence LICENCES[] = {
    {"MIT License", "MIT", "Expat"},
};

// The main categories of the freedesktop.org desktop menu standard: an entry is
// listed under these, the others only refine them.
constexpr const char* MAIN_CATEGORIES[] = {
    "AudioVideo", "Audio",  "Video",   "Development", "Education", "Game",    "Graphics",
    "Network",    "Office", "Science", "Settings",    "System",    "Utility",
};

// A <developer> element, in the form that names the developer with a <name>.
const std::regex DEVELOPER("<developer\\b[^>]*>[\\s\\S]*?</developer>");

using testsupport::firstLine;
using testsupport::linesOf;

// Every file a fact is read from must be there: an empty text would agree with nothing.
std::string readFile(const fs::path& file) {
    EXPECT_TRUE(fs::is_regular_file(file)) << "cannot read " << file;
    return testsupport::readFile(file);
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string uppercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The keys of a desktop entry's [Desktop Entry] group, translations left out.
std::map<std::string, std::string> desktopEntryKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    for (const std::string& line : linesOf(text)) {
        if (line.starts_with('[')) {
            inGroup = line == "[Desktop Entry]";
        } else if (const std::size_t equals = line.find('=');
                   inGroup && equals != std::string::npos && line.find('[') > equals) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

// The program a desktop entry's Exec or TryExec starts: an absolute path within
// the installed tree, or a name looked up where the tree installs programs.
fs::path startedProgram(const fs::path& usr, const std::string& command) {
    if (command.starts_with('/')) {
        return usr.parent_path() / fs::path(command).relative_path();
    }
    return usr / QUELVANE_BINDIR / command;
}

// The texts of every <element>...</element> without attributes, in order: the
// untranslated ones.
std::vector<std::string> elementTexts(const std::string& xml, const std::string& element) {
    std::vector<std::string> texts;
    const std::regex pattern("<" + element + ">\\s*([^<]*?)\\s*</" + element + ">");
    for (auto match = std::sregex_iterator(xml.begin(), xml.end(), pattern);
         match != std::sregex_iterator(); ++match) {
        texts.push_back((*match)[1]);
    }
    return texts;
}

// The text of the first <element> that has the attribute with that value.
std::string elementWithAttribute(const std::string& xml, const std::string& element,
                                 const std::string& attribute, const std::string& value) {
    const std::regex pattern("<" + element + "\\s[^>]*\\b" + attribute + "=\"" + value +
                             "\"[^>]*>\\s*([^<]*?)\\s*</" + element + ">");
    std::smatch match;
    return std::regex_search(xml, match, pattern) ? match[1].str() : "";
}

// An attribute of the first <element ...>.
std::string firstAttribute(const std::string& xml, const std::string& element,
                           const std::string& attribute) {
    std::smatch tag;
    if (!std::regex_search(xml, tag, std::regex("<" + element + "\\s[^>]*>"))) {
        return "";
    }
    const std::string text = tag.str();
    std::smatch value;
    return std::regex_search(text, value, std::regex("\\s" + attribute + "=\"([^\"]*)\""))
               ? value[1].str()
               : "";
}

// The paragraph of debian/copyright whose Files field is exactly that pattern.
ControlParagraph copyrightOf(const std::vector<ControlParagraph>& copyright,
                             const std::string& files) {
    for (const ControlParagraph& paragraph : copyright) {
        if (paragraph.field("Files") == files) {
            return paragraph;
        }
    }
    ADD_FAILURE() << "debian/copyright has no paragraph for " << files;
    return {};
}

std::string field(const ControlParagraph& paragraph, const std::string& name) {
    return paragraph.field(name).value_or("");
}

// One line of what `dpkg-parsechangelog -S FIELD` says of the newest entry.
std::string changelogField(const std::string& name) {
    const CommandResult parsed = runCommand(
        {"dpkg-parsechangelog", "-l", (SOURCE_DIR / "debian/changelog").string(), "-S", name}, "");
    EXPECT_EQ(parsed.status, testsupport::SUCCEEDED) << parsed.err;
    return firstLine(parsed.out);
}

// A date of the changelog's form in another, in the C locale: "+%F", "+%B %Y".
std::string formatDate(const std::string& date, const std::string& format) {
    const CommandResult formatted =
        runCommand({"env", "LC_ALL=C", "TZ=UTC", "date", "-d", date, format}, "");
    EXPECT_EQ(formatted.status, testsupport::SUCCEEDED) << formatted.err;
    return firstLine(formatted.out);
}

// Text as a sentence reads it: its words, one space between each.
std::string asProse(const std::string& text) {
    std::istringstream words(text);
    std::string prose;
    for (std::string word; words >> word;) {
        prose += (prose.empty() ? "" : " ") + word;
    }
    return prose;
}

// XML's text with its five entities spelled out, and no markup.
std::string fromXml(std::string text) {
    text = std::regex_replace(text, std::regex("<[^>]*>"), " ");
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, std::string(entity).size(), character);
        }
    }
    return text;
}

// The items of debian/changelog's newest entry, each as prose: an item starts
// with "  * " and runs on over the lines indented further.
std::vector<std::string> changelogItems() {
    const CommandResult changes = runCommand(
        {"dpkg-parsechangelog", "-l", (SOURCE_DIR / "debian/changelog").string(), "-S", "Changes"},
        "");
    EXPECT_EQ(changes.status, testsupport::SUCCEEDED) << changes.err;
    std::vector<std::string> items;
    for (const std::string& line : linesOf(changes.out)) {
        if (line.starts_with("  * ")) {
            items.push_back(line.substr(4));
        } else if (!items.empty() && line.starts_with("    ")) {
            items.back() += " " + line;
        }
    }
    for (std::string& item : items) {
        item = asProse(item);
    }
    return items;
}

// What the metadata must say, each from its one source.
struct Facts {
    std::string name;                 // the product's name
    std::string command;              // the program's file name, as CMake builds and installs it
    std::string version;              // the project's version, debian/changelog's
    std::string appId;                // the install rules' reverse-DNS id
    std::string author;               // whom the credits the program prints name
    std::string email;                // the author's address
    std::string address;              // the home page the credits give
    const Licence* licence = nullptr; // LICENSE's
    std::string releaseDate;          // of debian/changelog's newest entry
    std::vector<ControlParagraph> control;
    std::vector<ControlParagraph> copyright;
};

// The project's facts as CMakeLists.txt states them (project_facts.h), and
// where the program and the README show them: the window's title and the
// README's begin with the name, the credits give the author and the home page.
void readFacts(Facts& facts) {
    facts.name = QUELVANE_NAME;
    facts.command = QUELVANE_COMMAND;
    facts.version = QUELVANE_VERSION;
    facts.appId = QUELVANE_APP_ID;
    facts.author = QUELVANE_AUTHOR;
    facts.email = QUELVANE_EMAIL;
    facts.address = QUELVANE_HOMEPAGE;
    EXPECT_EQ(firstLine(readFile(SOURCE_DIR / "README.md")), "# " + facts.name);
    EXPECT_EQ(lowercase(facts.name), QUELVANE_PROJECT_NAME);
    EXPECT_TRUE(std::string(WINDOW_TITLE).starts_with(facts.name + " (")) << WINDOW_TITLE;
    // The credits as the end-to-end tests expect the program to print them, a
    // literal of the tests' own: the program's CREDITS_TEXT is made of these
    // same two facts, and could only disagree with them if both were edited.
    EXPECT_EQ(std::string(e2e::CREDITS), "\nAuteur: " + facts.author + "\n" + facts.address + "\n")
        << "the credits the program prints do not name CMake's author and home page";

    const std::string licenceTitle = firstLine(readFile(SOURCE_DIR / "LICENSE"));
    const auto licence = std::find_if(std::begin(LICENCES), std::end(LICENCES),
                                      [&](const Licence& l) { return licenceTitle == l.title; });
    ASSERT_NE(licence, std::end(LICENCES))
        << "a licence this check does not know: " << licenceTitle;
    facts.licence = licence;

    facts.releaseDate = changelogField("Date");
    facts.control = controlParagraphs(readFile(SOURCE_DIR / "debian/control"));
    ASSERT_EQ(facts.control.size(), 2U); // the source and its one binary package
    facts.copyright = controlParagraphs(readFile(SOURCE_DIR / "debian/copyright"));
    ASSERT_FALSE(facts.copyright.empty());
}

// The package's section, its own or its source's.
std::string section(const Facts& facts) {
    const std::string own = field(facts.control[1], "Section");
    return own.empty() ? field(facts.control[0], "Section") : own;
}

// debian/: the package is the program, at this version, at the program's address,
// under LICENSE's holders and licence.
void expectDebianFilesTrue(const Facts& facts) {
    // A native package: its version is the upstream one.
    EXPECT_EQ(changelogField("Version"), facts.version) << "debian/changelog's newest entry";
    EXPECT_EQ(changelogField("Source"), QUELVANE_PROJECT_NAME);

    EXPECT_EQ(field(facts.control[0], "Source"), QUELVANE_PROJECT_NAME);
    EXPECT_EQ(field(facts.control[1], "Package"), QUELVANE_PROJECT_NAME);
    EXPECT_EQ(field(facts.control[0], "Homepage"), facts.address) << "the address in the credits";
    // The project's one description, which Debian's format keeps literal in
    // debian/control as the package's synopsis: CMake reads it from there for
    // the manual, the Windows README and version resource, and reads it whole.
    EXPECT_EQ(QUELVANE_DESCRIPTION, firstLine(field(facts.control[1], "Description")))
        << "CMake's project DESCRIPTION is not debian/control's synopsis";
    // The author, by name and address, maintains the package and made its release.
    const std::string maintainer = facts.author + " <" + facts.email + ">";
    EXPECT_EQ(field(facts.control[0], "Maintainer"), maintainer);
    EXPECT_EQ(changelogField("Maintainer"), maintainer) << "debian/changelog's newest entry";

    EXPECT_EQ(field(facts.copyright[0], "Upstream-Name"), facts.name);
    EXPECT_EQ(field(facts.copyright[0], "Upstream-Contact"), maintainer);
    EXPECT_EQ(field(facts.copyright[0], "Source"), facts.address);
    const ControlParagraph everything = copyrightOf(facts.copyright, "*");
    EXPECT_EQ(firstLine(field(everything, "License")), facts.licence->debian);
    const std::vector<std::string> licence = linesOf(readFile(SOURCE_DIR / "LICENSE"));
    const auto holders = std::find_if(licence.begin(), licence.end(), [](const std::string& line) {
        return line.starts_with("Copyright (c) ");
    });
    ASSERT_NE(holders, licence.end()) << "LICENSE names no copyright holders";
    EXPECT_EQ("Copyright (c) " + field(everything, "Copyright"), *holders);
    EXPECT_EQ(field(copyrightOf(facts.copyright, "data/quelvane.metainfo.xml.in"), "Copyright"),
              QUELVANE_COPYRIGHT);
}

// The desktop entry: the installed program, by its name, icon and category.
void expectDesktopEntryTrue(const fs::path& usr, const Facts& facts) {
    const fs::path program = usr / QUELVANE_BINDIR / facts.command;
    std::map<std::string, std::string> entry =
        desktopEntryKeys(readFile(usr / "share/applications" / (facts.appId + ".desktop")));
    EXPECT_EQ(entry["Name"], facts.name);

    // Exec starts the installed program, and with no arguments: the program reads
    // none (quelvane(1), OPTIONS), so a field code such as %F would hand it files
    // for nothing.
    const std::vector<std::string> exec = split(entry["Exec"], ' ');
    ASSERT_FALSE(exec.empty()) << "no Exec";
    EXPECT_EQ(exec.size(), 1U) << "Exec=" << entry["Exec"];
    const fs::path started = startedProgram(usr, exec[0]);
    EXPECT_TRUE(fs::exists(started) && fs::equivalent(started, program))
        << "Exec=" << entry["Exec"] << " does not start " << program;
    if (entry.contains("TryExec")) {
        const fs::path tried = startedProgram(usr, entry["TryExec"]);
        EXPECT_TRUE(fs::exists(tried) && fs::equivalent(tried, program))
            << "TryExec=" << entry["TryExec"] << " is not " << program;
    }
    // A windowed program that reads nothing from a terminal: what it prints is a
    // report for whoever looks, not a dialogue, so no terminal is opened for it.
    EXPECT_EQ(entry["Terminal"], "false");

    // The icons installed, in every size there is, under the application's id.
    EXPECT_EQ(entry["Icon"], facts.appId);
    int sizes = 0;
    for (const fs::directory_entry& size : fs::directory_iterator(usr / "share/icons/hicolor")) {
        EXPECT_TRUE(fs::is_regular_file(size.path() / "apps" / (entry["Icon"] + ".png")))
            << "no icon named " << entry["Icon"] << " in " << size.path();
        ++sizes;
    }
    EXPECT_GT(sizes, 0);

    // One main category, the package's section: the menu and apt file the program
    // in the same place. The metainfo repeats the list (below).
    std::vector<std::string> main;
    for (const std::string& category : split(entry["Categories"], ';')) {
        if (std::find(std::begin(MAIN_CATEGORIES), std::end(MAIN_CATEGORIES), category) !=
            std::end(MAIN_CATEGORIES)) {
            main.push_back(category);
        }
    }
    ASSERT_EQ(main.size(), 1U) << "Categories=" << entry["Categories"];
    EXPECT_EQ(lowercase(main[0]), section(facts)) << "debian/control's Section";
}

// The developer's name, in either form AppStream has had for it: <developer_name>,
// or the <name> inside <developer>.
std::string developerName(const std::string& metainfo) {
    std::smatch match;
    if (std::regex_search(metainfo, match,
                          std::regex("<developer_name>\\s*([^<]*?)\\s*</developer_name>"))) {
        return match[1];
    }
    if (std::regex_search(metainfo, match, DEVELOPER)) {
        const std::vector<std::string> names = elementTexts(match.str(), "name");
        return names.empty() ? "" : names[0];
    }
    return "";
}

// The metainfo: the same program as the desktop entry's, under the licences
// LICENSE and debian/copyright give.
void expectMetainfoTrue(const fs::path& usr, const Facts& facts) {
    const std::string metainfo =
        std::regex_replace(readFile(usr / "share/metainfo" / (facts.appId + ".metainfo.xml")),
                           std::regex("<!--[\\s\\S]*?-->"), "");
    EXPECT_EQ(elementTexts(metainfo, "id"), std::vector<std::string>{facts.appId});
    // The component's own name, not its developer's.
    EXPECT_EQ(elementTexts(std::regex_replace(metainfo, DEVELOPER, ""), "name"),
              std::vector<std::string>{facts.name});
    EXPECT_EQ(developerName(metainfo), facts.author) << "the author in the credits";
    // The developer's own reverse-DNS id, under which the application's id is one name.
    const std::string developer = firstAttribute(metainfo, "developer", "id");
    EXPECT_TRUE(!developer.empty() && facts.appId.starts_with(developer + ".") &&
                facts.appId.find('.', developer.size() + 1) == std::string::npos)
        << "the developer's id " << developer << " is not that of " << facts.appId;

    EXPECT_EQ(elementTexts(metainfo, "project_license"),
              std::vector<std::string>{facts.licence->spdx});
    const ControlParagraph own = copyrightOf(facts.copyright, "data/quelvane.metainfo.xml.in");
    EXPECT_EQ(elementTexts(metainfo, "metadata_license"),
              std::vector<std::string>{firstLine(field(own, "License"))})
        << "debian/copyright's for the metainfo";

    EXPECT_EQ(elementWithAttribute(metainfo, "launchable", "type", "desktop-id"),
              facts.appId + ".desktop");
    EXPECT_EQ(elementTexts(metainfo, "binary"), std::vector<std::string>{facts.command});
    EXPECT_EQ(elementWithAttribute(metainfo, "url", "type", "homepage"), facts.address);
    const std::string entry = readFile(usr / "share/applications" / (facts.appId + ".desktop"));
    EXPECT_EQ(elementTexts(metainfo, "category"), split(desktopEntryKeys(entry)["Categories"], ';'))
        << "the desktop entry's Categories";

    // The newest release, which AppStream lists first, is this version's, on the
    // day of the changelog's entry for it.
    EXPECT_EQ(firstAttribute(metainfo, "release", "version"), facts.version);
    EXPECT_EQ(firstAttribute(metainfo, "release", "date"), formatDate(facts.releaseDate, "+%F"))
        << "debian/changelog's newest entry";

    // Its notes are that entry's items, each whole, a paragraph an item.
    std::smatch release;
    ASSERT_TRUE(std::regex_search(metainfo, release, std::regex("<release[\\s\\S]*?</release>")));
    std::vector<std::string> notes;
    const std::string releaseText = release.str();
    const std::regex paragraphs("<p>([\\s\\S]*?)</p>");
    for (auto paragraph = std::sregex_iterator(releaseText.begin(), releaseText.end(), paragraphs);
         paragraph != std::sregex_iterator(); ++paragraph) {
        notes.push_back(asProse(fromXml((*paragraph)[1])));
    }
    EXPECT_EQ(notes, changelogItems()) << "debian/changelog's newest entry";
}

// A number as the manual writes it: 350, 3600.
template <typename Number> std::string numberText(Number value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// What the counter's step reads as in words, one and many.
constexpr struct {
    double step;
    const char* words;
    const char* many;
} STEP_WORDS[] = {
    {1.0, "one", "ones"}, {0.1, "a tenth", "tenths"}, {0.01, "a hundredth", "hundredths"}};

std::string stepWords(double step, bool many = false) {
    for (const auto& known : STEP_WORDS) {
        if (known.step == step) {
            return many ? known.many : known.words;
        }
    }
    ADD_FAILURE() << "a counter step of " << step << " has no words here";
    return "";
}

// The shapes as a sentence lists them: "cube, sphere, ... or teapot", or with
// another word before the last: "... or the teapot".
std::string shapesInASentence(const std::string& beforeTheLast = " or ") {
    std::string list;
    for (std::size_t i = 0; i < menutree::SHAPES.size(); ++i) {
        list += i == 0 ? "" : i + 1 == menutree::SHAPES.size() ? beforeTheLast : ", ";
        list += lowercase(menutree::SHAPES[i].label);
    }
    return list;
}

std::string capitalised(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The words a desktop offers the program under: its generic name and its
// search keywords name nothing it does not have. Each word of GenericName
// ("3D Shape Viewer") is one of the description's (debian/control's synopsis:
// a viewer, of shapes) or the dimension of the entry's category 3DGraphics;
// each keyword is a shape of the shape menu, a word of the description (OpenGL,
// GLUT), or that dimension. A shape the viewer does not have, a library it
// does not use or another kind of program fails.
void expectDesktopWordsTrue(std::map<std::string, std::string>& entry,
                            const std::string& description) {
    std::set<std::string> known;
    for (const std::string& word : split(lowercase(description), ' ')) {
        known.insert(word);
        if (word.ends_with('s')) {
            known.insert(word.substr(0, word.size() - 1)); // "shapes": a shape
        }
    }
    std::set<std::string> keywords = known;
    for (const menutree::Entry& shape : menutree::SHAPES) {
        keywords.insert(lowercase(shape.label));
    }
    const std::vector<std::string> categories = split(entry["Categories"], ';');
    if (std::find(categories.begin(), categories.end(), "3DGraphics") != categories.end()) {
        known.insert("3d");
        keywords.insert("3d");
    }
    const std::vector<std::string> generic = split(entry["GenericName"], ' ');
    EXPECT_FALSE(generic.empty()) << "no GenericName";
    for (const std::string& word : generic) {
        EXPECT_TRUE(known.contains(lowercase(word)))
            << "GenericName=" << entry["GenericName"] << ": \"" << word
            << "\" is no word of the description \"" << description << "\"";
    }
    const std::vector<std::string> given = split(entry["Keywords"], ';');
    EXPECT_FALSE(given.empty()) << "no Keywords";
    for (const std::string& keyword : given) {
        EXPECT_TRUE(keywords.contains(lowercase(keyword)))
            << "Keywords=" << entry["Keywords"] << ": \"" << keyword
            << "\" is no shape of the shape menu nor a word of the description";
    }
}

// What the metainfo, the desktop entry and debian/control say of the program in
// their prose: the shapes, their count and names, the overlay's lines and the
// counter's step, as the menu tree and the program's constants have them, the
// menu's entries in the metainfo's list, each starting with its label in the
// main menu's order, and the desktop entry's generic name and keywords.
void expectProseTrue(const fs::path& usr, const Facts& facts) {
    const std::string metainfo =
        std::regex_replace(readFile(usr / "share/metainfo" / (facts.appId + ".metainfo.xml")),
                           std::regex("<!--[\\s\\S]*?-->"), "");
    std::smatch description;
    ASSERT_TRUE(std::regex_search(metainfo, description,
                                  std::regex("<description>([\\s\\S]*?)</description>")));
    const std::string about = asProse(fromXml(description[1]));
    const std::vector<std::string> summary = elementTexts(metainfo, "summary");
    ASSERT_EQ(summary.size(), 1U);
    std::map<std::string, std::string> entry =
        desktopEntryKeys(readFile(usr / "share/applications" / (facts.appId + ".desktop")));
    const std::string comment = entry["Comment"];
    const std::string control = field(facts.control[1], "Description");
    const std::string shortDescription = firstLine(control);
    const std::string longDescription = asProse(
        std::regex_replace(control.substr(shortDescription.size()), std::regex("\n \\.\n"), "\n"));

    const std::string count = countWords(menutree::SHAPES.size());
    const std::string lines = capitalised(countWords(std::size(testsupport::OVERLAY_BASELINES)));
    const struct {
        const char* where;
        const std::string& text;
        std::string words;
    } statements[] = {
        {"the metainfo's summary", summary[0], "GLUT's " + count + " shapes"},
        {"the desktop entry's comment", comment, "GLUT's " + count + " shapes"},
        // The menu opens on the right mouse button, where the end-to-end tests
        // open it and the Windows README says it is.
        {"the desktop entry's comment", comment, "pick them from a right-click menu"},
        {"debian/control's short description", shortDescription, "the " + count + " GLUT shapes"},
        {"the metainfo's description", about,
         facts.name + " shows one of the shapes that GLUT draws: " + shapesInASentence(" or the ") +
             "."},
        {"debian/control's description", longDescription,
         "one of the shapes that GLUT draws: " + shapesInASentence(" or the ") + "."},
        {"the metainfo's description", about, lines + " lines of text"},
        {"debian/control's description", longDescription, lines + " lines of text"},
        {"the metainfo's description", about,
         "count " + stepWords(COUNTER_STEP, true) + " of seconds"},
        {"debian/control's description", longDescription,
         "count " + stepWords(COUNTER_STEP, true) + " of seconds"},
        {"the metainfo's description", about,
         std::string(menutree::MAIN[1].label) + " picks one of the " + count + " shapes."},
    };
    for (const auto& statement : statements) {
        EXPECT_NE(statement.text.find(statement.words), std::string::npos)
            << statement.where << " does not say \"" << statement.words << "\"; it reads:\n"
            << statement.text;
    }

    std::vector<std::string> listed;
    for (const std::string& item : elementTexts(metainfo, "li")) {
        const auto label = std::find_if(menutree::MAIN.begin(), menutree::MAIN.end(),
                                        [&](const menutree::Entry& entry) {
                                            return item.starts_with(std::string(entry.label) + " ");
                                        });
        listed.push_back(label == menutree::MAIN.end() ? item : label->label);
    }
    EXPECT_EQ(listed, menutree::labels(menutree::MAIN))
        << "the metainfo's list of the menu's entries";

    expectDesktopWordsTrue(entry, shortDescription);
}

// The manual's header, NAME and SYNOPSIS: the command's page, in the section it
// is installed under, of this release, dated with it, described as the package
// is.
void expectManualHeaderTrue(const fs::path& manual, const testsupport::ManualPage& page,
                            const Facts& facts) {
    const std::vector<std::string>& th = page.header;
    ASSERT_GE(th.size(), 4U) << "no .TH of four arguments in " << manual;
    EXPECT_EQ(th[0], uppercase(facts.command));
    EXPECT_EQ(manual.parent_path().filename(), "man" + th[1]);
    std::string file = manual.filename().string();
    if (file.ends_with(".gz")) {
        file.resize(file.size() - 3);
    }
    EXPECT_EQ(file, facts.command + "." + th[1]);
    EXPECT_EQ(th[2], formatDate(facts.releaseDate, "+%B %Y")) << "debian/changelog's newest entry";
    EXPECT_EQ(th[3], facts.name + " " + facts.version);

    // One line, the command and what debian/control's short description says it is.
    EXPECT_EQ(page.section("NAME").plain(),
              facts.command + " - " + firstLine(field(facts.control[1], "Description")) + "\n");
    // The command first, in bold as what is typed.
    const std::vector<testsupport::ManualParagraph>& synopsis = page.section("SYNOPSIS").paragraphs;
    ASSERT_FALSE(synopsis.empty() || synopsis.front().body.runs.empty()) << "an empty SYNOPSIS";
    const testsupport::RoffText::Run& first = synopsis.front().body.runs.front();
    EXPECT_TRUE(first.font == testsupport::Font::Bold) << "SYNOPSIS starts with " << first.text;
    EXPECT_EQ(testsupport::withoutOuterSpaces(first.text), facts.command);
}

// The facts that the program's headers and the menu tree hold, in the words each
// section states them with: the window, the shapes, the counter.
void expectManualFactsTrue(const testsupport::ManualPage& page, const Facts& facts) {
    const std::string width = numberText(WINDOW_WIDTH);
    const std::string height = numberText(WINDOW_HEIGHT);
    const struct {
        const char* section;
        std::string words;
        const char* source;
    } statements[] = {
        {"NAME", "the " + countWords(menutree::SHAPES.size()) + " GLUT shapes", "the shape menu"},
        {"DESCRIPTION",
         facts.command + " opens a window of " + width + " by " + height + " pixels titled \u201c" +
             e2e::TITLE + "\u201d",
         "the window the end-to-end tests find by its title"},
        {"DESCRIPTION", "one of the shapes that GLUT draws: " + shapesInASentence() + ".",
         "the shape menu"},
        {"DESCRIPTION",
         "a counter that advances by " + stepWords(COUNTER_STEP) + " every " +
             numberText(COUNTER_PERIOD_MS) + " milliseconds and starts again after " +
             numberText(COUNTER_WRAP) + ".",
         "the counter's step, period and restart in anim.h"},
        {"USAGE", "a sub-menu with the " + countWords(menutree::SHAPES.size()) + " shapes",
         "the shape menu"},
        {"OPTIONS",
         "The window is always " + width + " by " + height + " pixels at (" + numberText(WINDOW_X) +
             ", " + numberText(WINDOW_Y) + ")",
         "the window's size and place in startup.h"},
    };
    for (const auto& statement : statements) {
        const std::string text = page.section(statement.section).plain();
        EXPECT_NE(text.find(statement.words), std::string::npos)
            << statement.section << " does not say \"" << statement.words << "\", as "
            << statement.source << " has it; it reads:\n"
            << text;
    }
}

// USAGE: the main menu's entries, top to bottom, each tagged with its label.
// An entry that opens a menu names that menu's entries in bold, in their
// order, and marks the one the viewer starts with; the others name none.
void expectUsageTrue(const testsupport::ManualSection& usage) {
    using testsupport::Font;
    const std::vector<const testsupport::ManualParagraph*> entries = usage.tagged();
    std::vector<std::string> labels;
    for (const testsupport::ManualParagraph* entry : entries) {
        labels.push_back(entry->tag.plain());
    }
    EXPECT_EQ(labels, menutree::labels(menutree::MAIN)) << "USAGE's entries against the menu's";
    const auto entryFor = [&](const std::string& label) -> const testsupport::ManualParagraph* {
        const auto found = std::find(labels.begin(), labels.end(), label);
        return found == labels.end() ? nullptr : entries[found - labels.begin()];
    };
    for (const menutree::Entry& item : menutree::MAIN) {
        const testsupport::ManualParagraph* entry = entryFor(item.label);
        if (entry == nullptr) {
            continue; // already told
        }
        std::vector<std::string> opened;
        for (const menutree::Entry& sub : item.opens) {
            opened.emplace_back(sub.label);
        }
        EXPECT_EQ(entry->body.inFont(Font::Bold), opened)
            << "the entries USAGE names under " << item.label << ": " << entry->body.plain();
    }

    // The start mode and shape, as the state record starts, by their menu values.
    const ViewerState start;
    const struct {
        int value;
        const char* note; // what follows its label in USAGE, and no other label
        const char* source;
    } starts[] = {
        {start.solid ? MENU_SOLID : MENU_WIREFRAME, "(the start mode)", "the state's start mode"},
        {start.shapeId, "(the first shown)", "the state's start shape"},
    };
    for (const auto& marked : starts) {
        SCOPED_TRACE(marked.source);
        const menutree::Entry* menu = nullptr;
        const menutree::Entry* chosen = nullptr;
        for (const menutree::Entry& item : menutree::MAIN) {
            for (const menutree::Entry& sub : item.opens) {
                if (sub.value == marked.value) {
                    menu = &item;
                    chosen = &sub;
                }
            }
        }
        ASSERT_NE(chosen, nullptr) << "no menu entry has the value " << marked.value;
        const testsupport::ManualParagraph* entry = entryFor(menu->label);
        if (entry == nullptr) {
            continue;
        }
        const auto& runs = entry->body.runs;
        bool found = false;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].font != Font::Bold) {
                continue;
            }
            const std::string after =
                i + 1 < runs.size() ? testsupport::withoutOuterSpaces(runs[i + 1].text) : "";
            const bool isStart = testsupport::withoutOuterSpaces(runs[i].text) == chosen->label;
            found = found || isStart;
            EXPECT_EQ(after.starts_with(marked.note), isStart)
                << "in USAGE, " << runs[i].text << (isStart ? " lacks" : " has") << " the mark "
                << marked.note << ": " << entry->body.plain();
        }
        EXPECT_TRUE(found) << "USAGE does not name " << chosen->label << " under " << menu->label;
    }
}

// The packages a list of the project's names (release/test-packages): a package
// a word, comments after #.
std::set<std::string> listedPackages(const fs::path& list) {
    std::set<std::string> packages;
    for (const std::string& line : linesOf(readFile(list))) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) {
            packages.insert(word);
        }
    }
    return packages;
}

// SEE ALSO: each page it names, in bold with its section after it, "X(7)", is
// one that man finds on this machine in that section, in a package that the
// release's checks install (release/test-packages), so that a machine without
// it gets it.
void expectReferencesFound(const testsupport::ManualSection& seeAlso) {
    const std::set<std::string> installed = listedPackages(RELEASE_PACKAGES);
    int named = 0;
    for (const testsupport::ManualParagraph& paragraph : seeAlso.paragraphs) {
        const auto& runs = paragraph.body.runs;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].font != testsupport::Font::Bold) {
                continue;
            }
            ++named;
            const std::string page = testsupport::withoutOuterSpaces(runs[i].text);
            const std::string after = i + 1 < runs.size() ? runs[i + 1].text : "";
            const std::size_t close = after.find(')');
            if (!after.starts_with('(') || close == std::string::npos) {
                ADD_FAILURE() << "SEE ALSO names " << page << " without its section";
                continue;
            }
            const std::string section = after.substr(1, close - 1);
            const CommandResult found = runCommand({"man", "-w", section, page}, "");
            EXPECT_EQ(found.status, testsupport::SUCCEEDED)
                << "SEE ALSO names " << page << "(" << section << "): " << found.err;
            const CommandResult owner = runCommand({"dpkg", "-S", firstLine(found.out)}, "");
            const std::string package = owner.out.substr(0, owner.out.find(':'));
            EXPECT_TRUE(owner.status.code == 0 && installed.contains(package))
                << page << "(" << section << ") is in " << package << ", which " << RELEASE_PACKAGES
                << " does not name";
        }
    }
    EXPECT_GT(named, 0) << "SEE ALSO names no page";
}

// The manual: what each section says of the program, against the program's own
// constants, the tests' menu tree and debian/control, and the pages it refers
// to against those installed. What only running the program shows, its
// options, exit statuses and environment, is tried in the end-to-end tests
// (options_e2e_test.cpp).
void expectManualTrue(const fs::path& manual, const Facts& facts) {
    const CommandResult source = runCommand({"zcat", "-f", manual.string()}, "");
    ASSERT_EQ(source.status, testsupport::SUCCEEDED) << source.err;
    try {
        const testsupport::ManualPage page = testsupport::readManualPage(source.out);
        expectManualHeaderTrue(manual, page, facts);
        expectManualFactsTrue(page, facts);
        expectUsageTrue(page.section("USAGE"));
        expectReferencesFound(page.section("SEE ALSO"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << manual << ": " << e.what();
    }
}

} // namespace

void expectMetadataTellsTheTruth(const fs::path& usr, const fs::path& manual) {
    Facts facts;
    readFacts(facts);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    expectDebianFilesTrue(facts);
    expectDesktopEntryTrue(usr, facts);
    expectMetainfoTrue(usr, facts);
    expectProseTrue(usr, facts);
    expectManualTrue(manual, facts);
}

} // namespace release
