// The Windows program as its zip ships it (made by this tree's build): what
// the zip and the executable hold, each text against its source, and the same
// zip from any checkout.
#include "app/project_facts.h"
#include "control_file.h"
#include "icon_checks.h"
#include "menu_tree.h"
#include "prose.h"
#include "reprotest_checks.h"
#include "temp_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string VERSION = QUELVANE_VERSION;
// The windows preset's build, and the zip that this tree's build made from it
// (release/windows-zip), named by the project and its version.
const fs::path WINDOWS_BUILD_DIR = RELEASE_WINDOWS_BUILD;
const fs::path ZIP = fs::path(RELEASE_ZIP_DIR) /
                     (std::string(QUELVANE_PROJECT_NAME) + "-" + VERSION + "-windows-x64.zip");
const fs::path WORK = RELEASE_WORK_DIR; // where each test keeps what it makes
const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;

using release::ControlParagraph;
using release::controlParagraphs;
using testsupport::readFile;

using testsupport::shellOutput;

std::string quoted(const fs::path& path) {
    return testsupport::shellQuoted(path.string());
}

// A folder of the test's own under the build folder, removed with it.
testsupport::TempDir workDir(const std::string& name) {
    return testsupport::TempDir(name, WORK);
}

// The project's one description, as debian/control states it literally: the
// package's synopsis.
std::string debianSynopsis() {
    const std::vector<ControlParagraph> control =
        controlParagraphs(readFile(SOURCE_DIR / "debian/control"));
    EXPECT_EQ(control.size(), 2u) << "debian/control: not a source and its one package";
    return control.size() < 2
               ? ""
               : testsupport::firstLine(control[1].field("Description").value_or(""));
}

// The zip unpacked in a folder of the test's own, by Info-ZIP's unzip, as
// users of Debian and of most other systems unpack it.
void unpackZip(const testsupport::TempDir& dir) {
    shellOutput("unzip -q " + quoted(ZIP) + " -d " + quoted(dir.path()));
}

// The zip's entries, in their order, a line each, as Info-ZIP's zipinfo lists them.
std::string zipListing() {
    return shellOutput("zipinfo -1 " + quoted(ZIP));
}

// --- The zip and the executable ---------------------------------------------------

TEST(WindowsZip, HoldsTheProgramItsLicencesAndWindowsText) {
    const testsupport::TempDir dir = workDir("zip");
    unpackZip(dir);
    const std::string listing = zipListing();
    EXPECT_EQ(listing, "quelvane.exe\nREADME.txt\nLICENSE.txt\nlicenses/freeglut.txt\n"
                       "licenses/mingw-w64-runtime.txt\nlicenses/gcc-runtime.txt\n");

    // Each notice says what it covers; every line of every text ends as on Windows.
    const std::pair<const char*, const char*> texts[] = {
        {"LICENSE.txt", "MIT License"},
        {"README.txt", "Start quelvane.exe from a Command Prompt"},
        {"licenses/freeglut.txt", "Pawel W. Olszta"},
        {"licenses/mingw-w64-runtime.txt", "mingw-w64"},
        {"licenses/gcc-runtime.txt", "GCC RUNTIME LIBRARY EXCEPTION"},
    };
    for (const auto& [name, mark] : texts) {
        SCOPED_TRACE(name);
        const std::string text = readFile(dir.path() / name);
        EXPECT_NE(text.find(mark), std::string::npos);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1)) {
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare line feed at byte " << at;
        }
    }
    const std::string readme = readFile(dir.path() / "README.txt");
    // A double-click's console closes with the program, taking the credits with
    // it; antialiasing smooths the overlay's text as well as the wireframe.
    for (const char* topic : {"right mouse button", "Escape", "console window", "Exit (esc)",
                              "closes with the program", "the overlay's text"}) {
        EXPECT_NE(readme.find(topic), std::string::npos) << topic;
    }
    // What the program is, in the project's one description.
    const std::string description = debianSynopsis();
    EXPECT_TRUE(!description.empty() && readme.find(description) != std::string::npos)
        << "README.txt does not describe the program as debian/control does: " << description;
    // The licence by LICENSE's own title, as LICENSE.txt beside it has it.
    const std::string licence = std::string(QUELVANE_NAME) + " is free software under the " +
                                testsupport::firstLine(readFile(SOURCE_DIR / "LICENSE")) +
                                " (LICENSE.txt)";
    EXPECT_NE(readme.find(licence), std::string::npos) << licence;
}

// One entry of the zip's central directory as `zipinfo -v` describes it: its
// name and each field by its label ("compression method", say). A label that
// gives the field's number in brackets, "MS-DOS file attributes (20 hex)",
// gives it before its value: "(20 hex) arc".
struct ZipEntry {
    std::string name;
    std::map<std::string, std::string> fields;
};

std::vector<ZipEntry> zipEntries(const std::string& description) {
    std::vector<ZipEntry> entries;
    const std::regex field(R"(^  (\S[^:]*):\s+(.*?)\s*$)");
    bool named = false;
    for (const std::string& line : testsupport::linesOf(description)) {
        std::smatch found;
        if (line.starts_with("Central directory entry #")) {
            entries.emplace_back();
            named = false;
        } else if (entries.empty() || line.empty() || line.starts_with("---")) {
            continue;
        } else if (!named) {
            entries.back().name = line.substr(line.find_first_not_of(' '));
            named = true;
        } else if (std::regex_match(line, found, field)) {
            std::string label = found[1], value = found[2];
            if (const std::size_t open = label.rfind(" (");
                label.ends_with(')') && open != 0 && open != std::string::npos) {
                value = label.substr(open + 1) + " " + value;
                label.resize(open);
            }
            entries.back().fields[label] = value;
        }
    }
    return entries;
}

// The zip opens in the readers its users have: Windows' own (Explorer's
// compressed folders) and Info-ZIP's unzip, on Debian and most other systems,
// which refuse or mangle entries that Python's zipfile writes and reads
// without a word. Info-ZIP's tools test every entry's data and describe its
// fields, each of which must be as Windows' own zips have it:
// - the compression method: stored or deflated, the two that every Windows
//   reads; it cannot open bzip2, LZMA or the other methods zipfile can write;
// - the version needed to extract: 2.0 at most, what deflate needs; a higher
//   one names a feature (ZIP64, bzip2, LZMA, strong encryption) that the
//   reader must have;
// - the system the entry was made on: MS-DOS's, whose attributes Windows
//   reads. unzip takes the permission bits of an entry made on Unix from the
//   upper half of its external attributes, so that a Unix entry with mode 0
//   unpacks unreadable, or one with the wrong bits unpacks so;
// - the external attributes: the archive bit (20 hex) alone, as a file
//   Windows has written has it, nothing in the upper half, which only other
//   systems read; Windows takes the lower byte as the unpacked file's own, so
//   a read-only (01), hidden (02), system (04) or folder (10) bit there makes
//   the file so;
// - no encryption, which would ask for a password.
// unzip leaves every unpacked file readable and writable by its owner.
TEST(WindowsZip, OpensInTheReadersWindowsAndOtherSystemsHave) {
    const testsupport::CommandResult tested = testsupport::runCommand({"unzip", "-t", ZIP}, "");
    EXPECT_EQ(tested.status, testsupport::SUCCEEDED) << tested.out << tested.err;
    EXPECT_NE(tested.out.find("\nNo errors detected in compressed data of "), std::string::npos)
        << tested.out << tested.err;
    EXPECT_EQ(tested.err, "");

    const testsupport::CommandResult described =
        testsupport::runCommand({"zipinfo", "-v", ZIP}, "");
    ASSERT_EQ(described.status, testsupport::SUCCEEDED) << described.err;
    const std::vector<ZipEntry> entries = zipEntries(described.out);
    ASSERT_EQ(entries.size(), testsupport::linesOf(zipListing()).size()) << described.out;
    const std::string dos = "MS-DOS, OS/2 or NT FAT";
    const std::map<std::string, std::set<std::string>> windows{
        {"compression method", {"none (stored)", "deflated"}},
        {"minimum software version required to extract", {"1.0", "2.0"}},
        {"file system or operating system of origin", {dos}},
        {"minimum file system compatibility required", {dos}},
        {"MS-DOS file attributes", {"(20 hex) arc"}},
        {"non-MSDOS external file attributes", {"000000 hex"}},
        {"file security status", {"not encrypted"}},
    };
    for (const ZipEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        for (const auto& [label, accepted] : windows) {
            const auto given = entry.fields.find(label);
            EXPECT_TRUE(given != entry.fields.end() && accepted.contains(given->second))
                << label << ": " << (given == entry.fields.end() ? "(not given)" : given->second);
        }
        for (const auto& [label, value] : entry.fields) {
            EXPECT_NE(label, "Unix file attributes")
                << "Unix's permission bits, which unzip applies: " << label << " " << value;
        }
    }

    const testsupport::TempDir dir = workDir("readers");
    unpackZip(dir);
    for (const std::string& name : testsupport::linesOf(zipListing())) {
        const fs::path file = dir.path() / name;
        ASSERT_TRUE(fs::is_regular_file(file)) << name;
        const fs::perms mode = fs::status(file).permissions();
        EXPECT_EQ(mode & (fs::perms::owner_read | fs::perms::owner_write),
                  fs::perms::owner_read | fs::perms::owner_write)
            << name << " unpacks without its owner's reading and writing";
    }
}

// What README.txt says of the zip's own layout holds: every file it names
// (NAME.exe, NAME.txt) and every folder ("the folder \"NAME\"") is in the zip,
// and everything at the zip's top but the README itself is named there.
TEST(WindowsZip, ReadmeNamesWhatTheZipHolds) {
    const testsupport::TempDir dir = workDir("readme");
    unpackZip(dir);
    const std::string readme = readFile(dir.path() / "README.txt");
    const std::string listing = zipListing();
    std::set<std::string> files, folders, top;
    for (const std::string& entry : testsupport::linesOf(listing)) {
        files.insert(entry);
        if (entry.find('/') != std::string::npos) {
            folders.insert(entry.substr(0, entry.find('/')));
        }
        top.insert(entry.substr(0, entry.find('/')));
    }
    std::set<std::string> named;
    const std::regex file(R"re(\b[A-Za-z0-9_-]+\.(exe|txt)\b)re");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), file);
         it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(files.contains(it->str()))
            << "README.txt names " << it->str() << ", which the zip does not hold";
        named.insert(it->str());
    }
    const std::regex folder(R"re(folder\s+"([^"]+)")re");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), folder);
         it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(folders.contains((*it)[1]))
            << "README.txt names the folder " << (*it)[1] << ", which the zip does not have";
        named.insert((*it)[1]);
    }
    top.erase("README.txt");
    for (const std::string& entry : top) {
        EXPECT_TRUE(named.contains(entry)) << "README.txt does not name " << entry;
    }
}

TEST(WindowsExecutable, IsAConsoleProgramNeedingOnlyWindowsOwnDlls) {
    const testsupport::TempDir dir = workDir("exe");
    unpackZip(dir);
    const std::string headers =
        shellOutput("x86_64-w64-mingw32-objdump -p " + quoted(dir.path() / "quelvane.exe"));
    EXPECT_NE(headers.find("(Windows CUI)"), std::string::npos) << "not a console program";

    // DLLs every Windows has; a C++ or GCC runtime DLL, freeglut's or
    // winpthreads' would mean the program does not run from the zip alone.
    const std::set<std::string> system{"ADVAPI32.DLL", "GDI32.DLL",    "GLU32.DLL",  "KERNEL32.DLL",
                                       "MSVCRT.DLL",   "OPENGL32.DLL", "USER32.DLL", "WINMM.DLL"};
    const std::regex dll(R"(DLL Name: (\S+))");
    int count = 0;
    for (auto it = std::sregex_iterator(headers.begin(), headers.end(), dll);
         it != std::sregex_iterator(); ++it, ++count) {
        std::string name = (*it)[1];
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        EXPECT_TRUE(system.contains(name)) << "needs " << name;
    }
    EXPECT_GT(count, 0) << headers;

    // Resources of type ICON (3), GROUP_ICON (14) and VERSION (16).
    std::set<std::string> types;
    const std::regex type(R"(\n[0-9a-f]{3}   Entry: ID: 0x0000([0-9a-f]{2}),)");
    for (auto it = std::sregex_iterator(headers.begin(), headers.end(), type);
         it != std::sregex_iterator(); ++it) {
        types.insert((*it)[1]);
    }
    EXPECT_EQ(types, (std::set<std::string>{"03", "0e", "10"}));
    const std::string exe = readFile(dir.path() / "quelvane.exe");
    // No build path and no link time: the zip is the same from any checkout.
    EXPECT_EQ(exe.find(SOURCE_DIR.string()), std::string::npos);
    EXPECT_NE(headers.find("Time/Date\t\tThu Jan  1 00:00:00 1970"), std::string::npos);
}

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

std::uint16_t littleEndian16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                      static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

std::string utf16(const std::string& text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// What the Windows program's PE headers and version resource say, as Debian's
// pefile reads them (release/pe-facts.py): the COFF header's symbol table and
// flags, the size and records of its debug directory (each a type, and for
// CodeView the PDB path it names), VS_FIXEDFILEINFO's numbers, and the
// version resource's key, string tables, strings and translations; and its
// sections, as binutils' objdump names them, a long name ("/4") as the string
// table of the COFF symbols gives it.
struct WindowsProgram {
    std::map<std::string, std::uint32_t> numbers; // by the structures' own field names
    std::vector<std::string> debugRecords;
    std::vector<std::string> versionInfo; // VS_VERSIONINFO's keys: one, VS_VERSION_INFO
    std::vector<std::string> tables, translations;
    std::map<std::string, std::string> strings;
    std::vector<std::string> sections;

    // A number, or a failure of the test that names it: none is optional.
    std::uint32_t number(const std::string& name) const {
        const auto found = numbers.find(name);
        if (found == numbers.end()) {
            ADD_FAILURE() << "pefile gives no " << name;
            return 0;
        }
        return found->second;
    }
};

WindowsProgram readProgram(const fs::path& exe) {
    const testsupport::CommandResult read = testsupport::runCommand(
        {"/usr/bin/python3", (SOURCE_DIR / "release/pe-facts.py").string(), exe.string()}, "");
    if (read.status.code != 0) {
        throw std::runtime_error("pefile cannot read " + exe.string() + ": " + read.err);
    }
    WindowsProgram program;
    for (const std::string& line : testsupport::linesOf(read.out)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) {
            fields.push_back(field);
        }
        const std::string kind = fields.empty() ? "" : fields[0];
        if (kind == "number" && fields.size() == 3) {
            program.numbers[fields[1]] = static_cast<std::uint32_t>(std::stoul(fields[2]));
        } else if (kind == "debug-record" && fields.size() == 2) {
            program.debugRecords.push_back(fields[1]);
        } else if (kind == "version-info" && fields.size() == 2) {
            program.versionInfo.push_back(fields[1]);
        } else if (kind == "string-table" && fields.size() == 2) {
            program.tables.push_back(fields[1]);
        } else if (kind == "string" && fields.size() == 3) {
            program.strings[fields[1]] = fields[2];
        } else if (kind == "translation" && fields.size() == 2) {
            program.translations.push_back(fields[1]);
        } else {
            throw std::runtime_error("pe-facts.py: a line of no known kind: " + line);
        }
    }
    // objdump -h: a line a section, its index, then its name.
    const std::string headers = shellOutput("x86_64-w64-mingw32-objdump -h " + quoted(exe));
    const std::regex section(R"(\n +[0-9]+ (\S+) +[0-9a-f]{8} )");
    for (auto it = std::sregex_iterator(headers.begin(), headers.end(), section);
         it != std::sregex_iterator(); ++it) {
        program.sections.push_back((*it)[1]);
    }
    return program;
}

// Every version number the Windows program and its zip state is the project's:
// the numbers Windows compares (VS_FIXEDFILEINFO), the strings Explorer shows,
// the zip's name and README.txt's title, which its line of = underlines to its
// last character whatever the version's length.
TEST(WindowsZip, StatesTheProjectsVersionEverywhere) {
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(VERSION.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << VERSION;
    ASSERT_TRUE(fs::exists(ZIP)) << "no zip named by the project's version: " << ZIP;
    const testsupport::TempDir dir = workDir("version");
    unpackZip(dir);
    const WindowsProgram program = readProgram(dir.path() / "quelvane.exe");

    // VS_FIXEDFILEINFO: its signature, the structure's version, then the file's
    // and the product's version, most significant half first.
    ASSERT_EQ(hex(program.number("Signature")), hex(0xfeef04bd)) << "no VS_FIXEDFILEINFO";
    EXPECT_EQ(hex(program.number("StrucVersion")), hex(0x00010000)) << "dwStrucVersion";
    const std::uint32_t high = major << 16 | minor, low = patch << 16;
    EXPECT_EQ(hex(program.number("FileVersionMS")), hex(high)) << "dwFileVersionMS";
    EXPECT_EQ(hex(program.number("FileVersionLS")), hex(low)) << "dwFileVersionLS";
    EXPECT_EQ(hex(program.number("ProductVersionMS")), hex(high)) << "dwProductVersionMS";
    EXPECT_EQ(hex(program.number("ProductVersionLS")), hex(low)) << "dwProductVersionLS";

    const auto string = [&](const std::string& key) {
        const auto found = program.strings.find(key);
        return found == program.strings.end() ? "(no " + key + ")" : found->second;
    };
    EXPECT_EQ(string("FileVersion"), VERSION);
    EXPECT_EQ(string("ProductVersion"), VERSION);

    const std::vector<std::string> readme =
        testsupport::linesOf(readFile(dir.path() / "README.txt"));
    ASSERT_GE(readme.size(), 2u);
    const std::string title = std::string(QUELVANE_NAME) + " " + VERSION + " for Windows";
    EXPECT_EQ(readme[0], title + "\r");
    EXPECT_EQ(readme[1], std::string(title.size(), '=') + "\r") << "the title's underline";
}

// Every string the version resource gives, field by field, is the project's:
// the names Explorer shows in a file's properties, the version, the
// description as debian/control states it, the copyright as LICENSE states it,
// in the one language and code page the resource's translation names. The
// description is true to the program, as the metadata's prose is: it gives the
// count of the shape menu's entries in words, and GLUT and OpenGL, which draw them.
TEST(WindowsExecutable, VersionResourceGivesTheProjectsFactsFieldByField) {
    const testsupport::TempDir dir = workDir("resource");
    unpackZip(dir);
    const WindowsProgram resource = readProgram(dir.path() / "quelvane.exe");
    ASSERT_EQ(resource.versionInfo, std::vector<std::string>{"VS_VERSION_INFO"})
        << "no version resource";
    const std::map<std::string, std::string>& strings = resource.strings;
    const std::vector<std::string>& tables = resource.tables;
    const std::vector<std::string>& translations = resource.translations;
    EXPECT_EQ(tables, translations)
        << "the string table is not of the language its translation names";

    // LICENSE's title and copyright line: "Copyright (c) YEARS HOLDERS".
    const std::string licence = readFile(SOURCE_DIR / "LICENSE");
    std::smatch copyright;
    ASSERT_TRUE(std::regex_search(licence, copyright,
                                  std::regex("\nCopyright \\(c\\) (([-0-9, ]+) ([^\n]+))\n")));
    const std::string program = std::string(QUELVANE_COMMAND) + ".exe";
    const std::map<std::string, std::string> expected{
        {"CompanyName", copyright[3]},
        {"FileDescription", debianSynopsis()},
        {"FileVersion", VERSION},
        {"InternalName", QUELVANE_COMMAND},
        {"LegalCopyright",
         "Copyright (c) " + copyright[1].str() + ". " + testsupport::firstLine(licence) + "."},
        {"OriginalFilename", program},
        {"ProductName", QUELVANE_NAME},
        {"ProductVersion", VERSION},
    };
    EXPECT_EQ(strings, expected);
    EXPECT_TRUE(fs::exists(dir.path() / program)) << "the zip's program is not " << program;
    const std::string description =
        strings.contains("FileDescription") ? strings.at("FileDescription") : "";
    for (const std::string& words :
         {"the " + release::countWords(menutree::SHAPES.size()) + " GLUT shapes",
          std::string("OpenGL ")}) {
        EXPECT_NE(description.find(words), std::string::npos)
            << "the description does not say \"" << words << "\": " << description;
    }
}

// quelvane.exe ships as a release build (the windows preset's Release, linked
// with -s) and carries nothing a debug or other build would add, each of which
// shows in the file itself: a Debug, RelWithDebInfo or MinSizeRel build, or a
// link without -s, leaves a COFF symbol table and, with -g, DWARF sections; a
// build id or a PDB leaves a CodeView record in the debug directory (and a
// .buildid section); the version resource's flags name any build but a release.
TEST(WindowsExecutable, IsAReleaseBuildWithoutSymbolsOrDebugRecords) {
    const testsupport::TempDir dir = workDir("release");
    unpackZip(dir);
    const std::string exe = readFile(dir.path() / "quelvane.exe");
    const WindowsProgram pe = readProgram(dir.path() / "quelvane.exe");

    EXPECT_EQ(pe.number("NumberOfSymbols"), 0u) << "a COFF symbol table";
    EXPECT_EQ(pe.number("PointerToSymbolTable"), 0u) << "a COFF symbol table";
    // The linker marks a file stripped of line numbers, local symbols and debug information.
    constexpr std::uint16_t STRIPPED = 0x0004 | 0x0008 | 0x0200;
    EXPECT_EQ(hex(pe.number("Characteristics") & STRIPPED), hex(STRIPPED)) << "not marked stripped";

    // The sections GNU ld gives a mingw-w64 program: code, data, read-only data,
    // unwind tables, zeroed data, imports, the C runtime's start-up tables,
    // thread-local data, resources and base relocations, and the pointers of
    // Control Flow Guard's checks, which a newer mingw-w64 runtime keeps in a
    // section of their own; nothing else.
    const std::set<std::string> release{".text",  ".data", ".rdata", ".pdata", ".xdata", ".bss",
                                        ".idata", ".CRT",  ".tls",   ".rsrc",  ".reloc", ".00cfg"};
    for (const std::string& section : pe.sections) {
        EXPECT_TRUE(release.contains(section)) << "a section a release does not have: " << section;
    }
    EXPECT_TRUE(std::find(pe.sections.begin(), pe.sections.end(), ".text") != pe.sections.end());

    std::string records;
    for (const std::string& record : pe.debugRecords) {
        records += "\n  " + record;
    }
    EXPECT_EQ(pe.number("DebugDirectorySize"), 0u) << "a debug directory:" << records;

    // VS_FIXEDFILEINFO's dwFileFlagsMask and dwFileFlags: every flag Windows
    // knows is meant (VS_FFI_FILEFLAGSMASK), and none is set; nor is there a
    // string that names a private or special build.
    ASSERT_EQ(hex(pe.number("Signature")), hex(0xfeef04bd)) << "no VS_FIXEDFILEINFO";
    EXPECT_EQ(hex(pe.number("FileFlagsMask")), hex(0x3f)) << "dwFileFlagsMask";
    EXPECT_EQ(hex(pe.number("FileFlags")), hex(0)) << "dwFileFlags";
    for (const char* key : {"PrivateBuild", "SpecialBuild"}) {
        EXPECT_FALSE(pe.strings.contains(key)) << key << ": " << pe.strings.at(key);
        EXPECT_EQ(exe.find(utf16(key)), std::string::npos) << key << " in the program's bytes";
    }
}

// The icon Windows shows, as the program holds it: one icon group, under the
// name freeglut loads for its windows, so that Explorer (which takes the first
// group) and the title bar show the same; of the sizes data/icons/ has, every
// one Windows shows in title bars, lists, the taskbar and Explorer (up to 48
// px) as a bitmap, which every Windows reads, and the largest, for Explorer's
// large views, as PNG; all with alpha, each the teapot on transparency.
TEST(WindowsExecutable, IconHoldsEverySizeWindowsShowsOnTransparency) {
    const testsupport::TempDir dir = workDir("icon");
    unpackZip(dir);
    const fs::path exe = dir.path() / "quelvane.exe";
    const std::string resources = shellOutput("wrestool -l " + quoted(exe));
    std::vector<std::string> groups;
    const std::regex group(R"(--type=14 --name=(\S+))");
    for (auto it = std::sregex_iterator(resources.begin(), resources.end(), group);
         it != std::sregex_iterator(); ++it) {
        groups.push_back((*it)[1]);
    }
    EXPECT_EQ(groups, std::vector<std::string>{"'GLUT_ICON'"}) << resources;

    // The group and its images as an .ico file: a directory of 16-byte entries
    // (width, height, colours, reserved, planes, bits, size, offset; 0 means 256 px).
    const fs::path ico = dir.path() / "quelvane.ico";
    shellOutput("wrestool -x -t 14 " + quoted(exe) + " >" + quoted(ico));
    const std::string icon = readFile(ico);
    ASSERT_GE(icon.size(), 6u);
    const int count = littleEndian16(icon, 4);
    ASSERT_GE(icon.size(), 6u + 16u * count);
    struct Expected {
        int size;
        bool png;
    };
    const std::set<int> source = release::iconSizes(SOURCE_DIR / "data/icons");
    ASSERT_FALSE(source.empty());
    std::vector<Expected> expected;
    std::set<int> expectedSizes;
    for (int size : source) {
        if (size <= 48) {
            expected.push_back({size, false});
            expectedSizes.insert(size);
        }
    }
    expected.push_back({*source.rbegin(), true});
    expectedSizes.insert(*source.rbegin());
    ASSERT_EQ(count, expected.size());
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const int width = static_cast<unsigned char>(icon[entry]);
        const int height = static_cast<unsigned char>(icon[entry + 1]);
        SCOPED_TRACE("image " + std::to_string(i));
        EXPECT_EQ(width == 0 ? 256 : width, expected[i].size);
        EXPECT_EQ(height == 0 ? 256 : height, expected[i].size);
        EXPECT_EQ(littleEndian16(icon, entry + 6), 32) << "not 32 bits a pixel: no alpha";
        const std::size_t image = littleEndian32(icon, entry + 12);
        ASSERT_LT(image + 16, icon.size());
        if (expected[i].png) {
            EXPECT_EQ(icon.substr(image, 4), "\x89PNG") << "not stored as PNG";
        } else {
            EXPECT_EQ(littleEndian32(icon, image), 40u) << "not a BITMAPINFOHEADER";
            EXPECT_EQ(littleEndian16(icon, image + 14), 32) << "not a 32-bit bitmap";
        }
    }

    // Each image as icotool unpacks it, with its alpha.
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directories(pictures);
    shellOutput("icotool -x -o " + quoted(pictures) + " " + quoted(ico));
    std::set<int> sizes;
    for (const fs::directory_entry& file : fs::directory_iterator(pictures)) {
        SCOPED_TRACE(file.path().filename().string());
        const testsupport::RgbaImage picture = testsupport::readRgba(file.path());
        sizes.insert(picture.width);
        release::expectShapeOnTransparency(picture);
    }
    EXPECT_EQ(sizes, expectedSizes);
}

// The program links GCC's runtime (libgcc, libstdc++) and mingw-w64's: each
// notice is that of the runtime the compiler that built it links, from its package.
TEST(WindowsZip, LicenceNoticesAreThoseOfTheRuntimesLinkedIn) {
    const testsupport::TempDir dir = workDir("licences");
    unpackZip(dir);
    const std::string exe = readFile(dir.path() / "quelvane.exe");
    const std::string compiler = "x86_64-w64-mingw32-g++-win32";
    std::string version = shellOutput(compiler + " -dumpversion");
    version = version.substr(0, version.find('\n'));
    const std::string major = version.substr(0, version.find_first_not_of("0123456789"));
    ASSERT_FALSE(major.empty()) << version;

    // The compilers that made the program's objects and the libraries linked
    // in each left their version in it: the program's own and GCC's runtime are
    // this compiler's. (The mingw-w64 runtime keeps the mark of the GCC that built
    // its package, which may be an older one, as on Debian 13.)
    const std::regex ident(R"(GCC: \(GNU\) ([0-9]+))");
    std::set<std::string> marks;
    for (auto it = std::sregex_iterator(exe.begin(), exe.end(), ident);
         it != std::sregex_iterator(); ++it) {
        marks.insert((*it)[1]);
    }
    EXPECT_TRUE(marks.contains(major)) << "no object of GCC " << major << " in the program";

    const std::string gcc = readFile(dir.path() / "licenses" / "gcc-runtime.txt");
    EXPECT_NE(gcc.find("GCC " + major), std::string::npos);
    EXPECT_NE(gcc.find(compiler + " " + version), std::string::npos) << compiler << " " << version;
    const std::regex named(R"(\b(?:GCC|gcc)[ -]([0-9]+))");
    for (auto it = std::sregex_iterator(gcc.begin(), gcc.end(), named);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1], major) << "names another GCC: " << (*it)[0];
    }
    for (const char* text :
         {"GCC RUNTIME LIBRARY EXCEPTION", "Version 3.1, 31 March 2009",
          "You have permission to propagate a work of Target Code formed by",
          "GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007", "TERMS AND CONDITIONS"}) {
        EXPECT_NE(gcc.find(text), std::string::npos) << text;
    }

    // mingw-w64's notice names the package that holds the C runtime this
    // compiler links, at its installed version, and gives the runtime's
    // licences; not those of its tools or of winpthreads, which nothing links.
    const std::string crt =
        shellOutput("readlink -f \"$(" + compiler + " -print-file-name=libmingwex.a)\"");
    std::string package = shellOutput("dpkg -S " + quoted(fs::path(crt.substr(0, crt.find('\n')))));
    package = package.substr(0, package.find(':'));
    const std::string packageVersion = shellOutput("dpkg-query -W -f='${Version}' " + package);
    const std::string mingw = readFile(dir.path() / "licenses" / "mingw-w64-runtime.txt");
    for (const std::string& text :
         {"\r\n" + package + " " + packageVersion + ".\r\n",
          std::string("Files: mingw-w64-crt/"), // a paragraph of the C runtime's files
          std::string("Redistribution and use in source and binary forms"),
          std::string("License: public-domain")}) {
        EXPECT_NE(mingw.find(text), std::string::npos) << text;
    }
    for (const char* other : {"mingw-w64-tools/", "winpthreads", "libmangle"}) {
        EXPECT_EQ(mingw.find(other), std::string::npos) << other;
    }
}

// A setting of the windows preset's build that the zip was made from, as its
// CMake cache holds it.
std::string windowsBuildSetting(const std::string& name) {
    const std::string cache = readFile(WINDOWS_BUILD_DIR / "CMakeCache.txt");
    const std::regex setting("(^|\n)" + name + ":[A-Z]+=([^\n]*)");
    std::smatch found;
    if (!std::regex_search(cache, found, setting)) {
        throw std::runtime_error("no " + name + " in the windows build's CMakeCache.txt");
    }
    return found[2].str();
}

// freeglut's source as that build was given it (machine/debian-source).
fs::path freeglutSource() {
    return windowsBuildSetting("QUELVANE_FREEGLUT_SOURCE");
}

std::string withLineFeeds(std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

// Whether the text holds the lines given whole: from the start of a line to
// the end of the last one, its line feed included, so that a copy cut short
// anywhere, at its last line's end too, is not held. Blank lines after the
// last are no part of the lines.
bool holdsLines(const std::string& text, std::string lines) {
    while (lines.ends_with("\n\n")) {
        lines.pop_back();
    }
    if (!lines.ends_with('\n')) {
        lines += '\n';
    }
    for (std::size_t at = text.find(lines); at != std::string::npos;
         at = text.find(lines, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') {
            return true;
        }
    }
    return false;
}

// The names of a License field's first line, "X and Y" or "X or Y" each.
std::set<std::string> licenceNames(const std::string& licence) {
    std::istringstream words(licence.substr(0, licence.find('\n')));
    std::set<std::string> names;
    for (std::string word; words >> word;) {
        if (word != "and" && word != "or") {
            names.insert(word);
        }
    }
    return names;
}

// The Debian package that holds the file the compiler links for this name.
std::string packageLinkedFor(const std::string& compiler, const std::string& library) {
    std::string file =
        shellOutput("readlink -f \"$(" + compiler + " -print-file-name=" + library + ")\"");
    file = file.substr(0, file.find('\n'));
    const std::string package = shellOutput("dpkg -S " + quoted(fs::path(file)));
    return package.substr(0, package.find(':'));
}

// Each notice holds the whole texts it owes, as their sources state them, not
// a part, each to the end of its last line: freeglut's COPYING; the GCC Runtime
// Library Exception as the compiler's package's copyright file states it, and
// the GPL version 3 it refers to from Debian's common licences; of the mingw-w64 runtime's
// package's copyright file every paragraph for all its files (Files: *) or for the C runtime's
// (mingw-w64-crt/), with the stand-alone paragraph of every licence they name, each paragraph whole
// and as it stands, and no other.
TEST(WindowsZip, LicenceNoticesHoldTheirSourcesWhole) {
    const testsupport::TempDir dir = workDir("whole");
    unpackZip(dir);
    const auto notice = [&](const char* name) {
        return withLineFeeds(readFile(dir.path() / "licenses" / name));
    };
    const std::string compiler = "x86_64-w64-mingw32-g++-win32";
    // Every notice ends with a whole line: a copy cut short of its last line's
    // end is no whole text, whatever the paragraphs before it hold.
    for (const char* name : {"freeglut.txt", "mingw-w64-runtime.txt", "gcc-runtime.txt"}) {
        EXPECT_TRUE(notice(name).ends_with('\n')) << name << " ends within a line";
    }

    const fs::path copying = freeglutSource() / "COPYING";
    ASSERT_TRUE(fs::is_regular_file(copying)) << copying;
    EXPECT_TRUE(notice("freeglut.txt") == withLineFeeds(readFile(copying)))
        << "licenses/freeglut.txt is not " << copying;

    const std::string gcc = notice("gcc-runtime.txt");
    const fs::path gccCopyright =
        fs::path("/usr/share/doc") / packageLinkedFor(compiler, "libstdc++.a") / "copyright";
    const std::string copyright = readFile(gccCopyright);
    // The file sets its sections apart with two blank lines, and the
    // exception's own paragraphs with one.
    const std::size_t title = copyright.find("\nGCC RUNTIME LIBRARY EXCEPTION\n");
    ASSERT_NE(title, std::string::npos) << gccCopyright;
    const std::size_t end = copyright.find("\n\n\n", title + 1);
    ASSERT_NE(end, std::string::npos) << gccCopyright;
    const std::string exception = copyright.substr(title + 1, end - title);
    const std::string gpl = readFile("/usr/share/common-licenses/GPL-3");
    ASSERT_FALSE(gpl.empty());
    const bool holdsException = holdsLines(gcc, exception), holdsGpl = holdsLines(gcc, gpl);
    EXPECT_TRUE(holdsException) << "not the whole exception of " << gccCopyright;
    EXPECT_TRUE(holdsGpl) << "not the whole GPL-3";
    if (holdsException && holdsGpl) {
        EXPECT_LT(gcc.find(exception), gcc.find(gpl)) << "the exception comes first";
    }

    // The notice's own heading, then the copyright file's paragraphs.
    const fs::path mingwCopyright =
        fs::path("/usr/share/doc") / packageLinkedFor(compiler, "libmingwex.a") / "copyright";
    const std::vector<ControlParagraph> source = controlParagraphs(readFile(mingwCopyright));
    const std::vector<ControlParagraph> given = controlParagraphs(notice("mingw-w64-runtime.txt"));
    ASSERT_GT(given.size(), 1u);
    // The file's own header first, as it stands: its format, the upstream's name
    // and where the source comes from.
    ASSERT_FALSE(source.empty()) << mingwCopyright;
    EXPECT_EQ(given[1].text, source[0].text)
        << "the notice does not start with the header of " << mingwCopyright;
    std::set<std::string> sourceSet, givenSet;
    for (const ControlParagraph& paragraph : source) {
        sourceSet.insert(paragraph.text);
    }
    for (auto paragraph = given.begin() + 1; paragraph != given.end(); ++paragraph) {
        givenSet.insert(paragraph->text);
    }
    const auto covers = [](const ControlParagraph& paragraph) {
        const std::optional<std::string> files = paragraph.field("Files");
        std::istringstream patterns(files.value_or(""));
        for (std::string pattern; patterns >> pattern;) {
            if (pattern == "*" || pattern.starts_with("mingw-w64-crt/")) {
                return true;
            }
        }
        return false;
    };
    std::set<std::string> named;
    for (const ControlParagraph& paragraph : source) {
        if (covers(paragraph)) {
            EXPECT_TRUE(givenSet.contains(paragraph.text)) << "left out or cut short:\n"
                                                           << paragraph.text;
            const std::set<std::string> names =
                licenceNames(paragraph.field("License").value_or(""));
            named.insert(names.begin(), names.end());
        }
    }
    ASSERT_FALSE(named.empty()) << "no paragraph for the C runtime in " << mingwCopyright;
    // A stand-alone licence paragraph: a License field of one name, and no Files.
    const auto standAlone = [](const ControlParagraph& paragraph) -> std::optional<std::string> {
        const std::optional<std::string> licence = paragraph.field("License");
        if (paragraph.field("Files") || !licence || licenceNames(*licence).size() != 1) {
            return std::nullopt;
        }
        return *licenceNames(*licence).begin();
    };
    for (const ControlParagraph& paragraph : source) {
        const std::optional<std::string> licence = standAlone(paragraph);
        if (licence && named.contains(*licence)) {
            EXPECT_TRUE(givenSet.contains(paragraph.text)) << "left out or cut short:\n"
                                                           << paragraph.text;
        }
    }
    for (auto paragraph = given.begin() + 1; paragraph != given.end(); ++paragraph) {
        EXPECT_TRUE(sourceSet.contains(paragraph->text))
            << "not a paragraph of " << mingwCopyright << ":\n"
            << paragraph->text;
        const std::optional<std::string> licence = standAlone(*paragraph);
        if (paragraph->field("Files")) {
            EXPECT_TRUE(covers(*paragraph)) << "covers nothing the program links:\n"
                                            << paragraph->text;
        } else if (licence) {
            EXPECT_TRUE(named.contains(*licence)) << "a licence nothing linked names: " << *licence;
        }
    }
}

// reprotest builds a fresh copy of this checkout twice with the windows preset,
// the second time under every variation it can apply here (reprotest_checks.h):
// another path for the source and for all the build writes, another time,
// time zone, locale, umask, environment, kernel, CPUs and file order among them.
// Each build builds freeglut and the program itself, from freeglut's source as
// this checkout's windows build was given it, copied to where the copy's
// windows preset looks for it, as machine/debian-source would have put it
// there: the builds fetch nothing. The zips are the same to the byte, and the
// same as the zip this tree's build made.
TEST(WindowsZip, IsTheSameUnderEveryVariationReprotestAllowsHere) {
    const testsupport::TempDir work = workDir("reprotest");
    const fs::path source = work.path() / "source";
    shellOutput("'" + (SOURCE_DIR / "release/copy-source").string() + "' " + quoted(SOURCE_DIR) +
                " " + quoted(source));
    ASSERT_TRUE(fs::exists(source / "CMakePresets.json"));
    const fs::path fetched = freeglutSource();
    ASSERT_TRUE(fs::exists(fetched / "COPYING")) << fetched;
    const fs::path within = fetched.lexically_relative(SOURCE_DIR);
    ASSERT_FALSE(within.empty() || within.string().starts_with(".."))
        << "the windows build's freeglut lies outside the checkout: " << fetched;
    const fs::path copy = source / within;
    fs::create_directories(copy.parent_path());
    fs::copy(fetched, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

    const std::string zip = "build/zip/" + ZIP.filename().string();
    const release::ReprotestBuild build{source,
                                        "cmake --preset windows && cmake --build --preset windows"
                                        " && release/windows-zip build/windows build/zip",
                                        zip,
                                        {zip},
                                        work.path() / "store"};
    const std::vector<std::string> command = release::reprotestCommand(build);
    release::expectSameBytesUnderEveryVariation(
        testsupport::runCommand(command, "", std::chrono::minutes(12)), build);
    const std::string built = readFile(work.path() / "store" / "control" / "source-root" / zip);
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(built == readFile(ZIP)) << "reprotest's zip is not this tree's";
}

} // namespace
