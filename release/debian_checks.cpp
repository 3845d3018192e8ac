// Runs lintian, hardening-check, readelf and dpkg-deb on a package and its program,
// for the host's package and the cross-built one alike.
#include "debian_checks.h"

#include "control_file.h"
#include "process.h"
#include "temp_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace release {

namespace {

using testsupport::CommandResult;
using testsupport::runCommand;

// What hardening-check says of each build feature dpkg-buildflags knows, where it
// can tell from the program (branch protection is below). The format checks act
// at compile time alone, and hardening-check cannot tell stack clash protection
// from the instructions.
struct HardeningLine {
    std::string feature;
    std::string line;
};
const std::vector<HardeningLine> HARDENING_LINES{
    {"pie", " Position Independent Executable: "}, {"stackprotector", " Stack protected: "},
    {"fortify", " Fortify Source functions: "},   {"relro", " Read-only relocations: "},
    {"bindnow", " Immediate binding: "},
};

// Branch protection as each architecture has it: x86's indirect branch tracking
// and shadow stack, which hardening-check calls control flow integrity, and
// arm64's branch target identification and pointer authentication. The linker
// gives the program the property only where every object linked in has it.
struct BranchProtection {
    std::string elfMachine; // as readelf -h names it
    std::string debianArchitecture;
    std::string line;     // hardening-check's
    std::string property; // as readelf -n prints the note
    // What a function so built begins with, one of them, as objdump names it:
    // a branch target, or the signing of the return address that is one too.
    std::vector<std::string> entries;
};
const std::vector<BranchProtection> BRANCH_PROTECTION{
    {"Advanced Micro Devices X86-64", "amd64", " Control flow integrity: ",
     "x86 feature: IBT, SHSTK", {"endbr64"}},
    {"AArch64", "arm64", " Branch Protection: ", "AArch64 feature: BTI, PAC", {"paciasp", "bti"}},
};

std::string lineStartingWith(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(start)) {
            return line;
        }
    }
    return "";
}

// The GNU tools' prefix for a Debian architecture: x86_64-linux-gnu-, say.
std::string toolPrefix(const std::string& architecture) {
    const std::string triplet =
        runCommand({"dpkg-architecture", "-a", architecture, "-qDEB_HOST_GNU_TYPE"}, "").out;
    return triplet.substr(0, triplet.find('\n')) + "-";
}

// The start-up files the compiler for ARCHITECTURE links into every program,
// those of them whose property note lacks PROPERTY.
std::vector<std::string> startFilesWithout(const std::string& architecture,
                                           const std::string& property) {
    const std::string compiler = toolPrefix(architecture) + "gcc";
    std::vector<std::string> without;
    for (const char* name : {"Scrt1.o", "crti.o", "crtbeginS.o", "crtendS.o", "crtn.o"}) {
        const std::string printed = runCommand({compiler, "-print-file-name=" + std::string(name)}, "").out;
        const std::string file = std::filesystem::weakly_canonical(printed.substr(0, printed.find('\n')));
        if (runCommand({"readelf", "-n", file}, "").out.find(property) == std::string::npos) {
            without.push_back(file);
        }
    }
    return without;
}

// The words of a field, split where it has spaces or newlines.
std::set<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> words;
    for (std::string word; in >> word;) {
        words.insert(word);
    }
    return words;
}

// A .changes file's one paragraph.
std::optional<ControlParagraph> changesOf(const std::filesystem::path& changes) {
    const std::vector<ControlParagraph> paragraphs =
        controlParagraphs(testsupport::readFile(changes));
    if (paragraphs.size() != 1) {
        return std::nullopt;
    }
    return paragraphs.front();
}

// The files of a .changes' Checksums-Sha256 field: name, then size and hash.
std::map<std::string, std::pair<std::string, std::string>>
listedFiles(const ControlParagraph& changes) {
    std::map<std::string, std::pair<std::string, std::string>> files;
    std::istringstream lines(changes.field("Checksums-Sha256").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string hash, size, name;
        if (fields >> hash >> size >> name) {
            files[name] = {size, hash};
        }
    }
    return files;
}

} // namespace

std::optional<PackageBuild> packageBuildIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    if (std::filesystem::is_directory(dir)) {
        for (const std::filesystem::directory_entry& file :
             std::filesystem::directory_iterator(dir)) {
            if (file.path().extension() == ".changes") {
                found.push_back(file.path());
            }
        }
    }
    if (found.size() != 1) {
        return std::nullopt;
    }
    const std::optional<ControlParagraph> changes = changesOf(found.front());
    if (!changes) {
        return std::nullopt;
    }
    PackageBuild build{found.front(), {}, {}, {}};
    for (const auto& [name, sizeAndHash] : listedFiles(*changes)) {
        build.files.insert(name);
        const std::filesystem::path file = dir / name;
        if (file.extension() == ".dsc") {
            build.dsc = file;
        } else if (file.extension() == ".deb") {
            const CommandResult package =
                runCommand({"dpkg-deb", "-f", file.string(), "Package"}, "");
            build.debs[testsupport::firstLine(package.out)] = file;
        }
    }
    return build;
}

void expectChangesRecordTheBuild(const std::filesystem::path& dir,
                                 const std::set<std::string>& architectures,
                                 const std::filesystem::path& changelog) {
    const std::optional<PackageBuild> build = packageBuildIn(dir);
    ASSERT_TRUE(build.has_value()) << "no one .changes in " << dir;
    const std::optional<ControlParagraph> changes = changesOf(build->changes);
    ASSERT_TRUE(changes.has_value()) << build->changes;
    EXPECT_EQ(wordsOf(changes->field("Architecture").value_or("")), architectures)
        << "the architectures the .changes names";

    const CommandResult source =
        runCommand({"dpkg-parsechangelog", "-l", changelog.string(), "-S", "Source"}, "");
    const CommandResult version =
        runCommand({"dpkg-parsechangelog", "-l", changelog.string(), "-S", "Version"}, "");
    EXPECT_EQ(changes->field("Source").value_or(""), testsupport::firstLine(source.out));
    EXPECT_EQ(changes->field("Version").value_or(""), testsupport::firstLine(version.out));

    // Every file the build left beside the .changes, by its own size and hash.
    std::map<std::string, std::pair<std::string, std::string>> made;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(dir)) {
        if (file.path() == build->changes) {
            continue;
        }
        const CommandResult sum = runCommand({"sha256sum", file.path().string()}, "");
        made[file.path().filename().string()] = {std::to_string(file.file_size()),
                                                 sum.out.substr(0, sum.out.find(' '))};
    }
    EXPECT_EQ(listedFiles(*changes), made) << "the files the .changes names, against those made";

    // The binary packages it names are those built, of the architectures named.
    std::set<std::string> binaries;
    for (const auto& [name, deb] : build->debs) {
        binaries.insert(name);
        const CommandResult arch = runCommand({"dpkg-deb", "-f", deb.string(), "Architecture"}, "");
        EXPECT_TRUE(architectures.contains(testsupport::firstLine(arch.out))) << deb;
    }
    EXPECT_EQ(wordsOf(changes->field("Binary").value_or("")), binaries);
    EXPECT_EQ(!build->dsc.empty(), architectures.contains("source"))
        << "the source package, in the .changes where it names the source";
}

void expectLintianFindsNothing(const std::filesystem::path& changes,
                               const std::filesystem::path& scratch) {
    // Tags go to standard output; as root lintian also warns on standard error
    // that it would rather not run as root, which says nothing of the package.
    const CommandResult lintian =
        runCommand({"env", "TMPDIR=" + scratch.string(), "lintian", "--pedantic", "--display-info",
                    "--display-experimental", changes.string()},
                   "", std::chrono::minutes(5));
    EXPECT_EQ(lintian.status, testsupport::SUCCEEDED) << lintian.err;
    // Every tag shown is a finding, but one: the Standards-Version is the current
    // policy's, and a lintian older than that policy says it does not know it
    // (newer-standards-version, which it gives only then). A lintian that knows
    // the policy checks the package against it.
    std::string findings;
    std::istringstream lines(lintian.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" source: newer-standards-version ") == std::string::npos) {
            findings += line + "\n";
        }
    }
    EXPECT_EQ(findings, "");
}

void expectHardenedWithSymbolsInDebugPackage(const std::filesystem::path& program,
                                             const std::filesystem::path& dbgsym) {
    const std::string header = runCommand({"readelf", "-h", program.string()}, "").out;
    const auto branch = std::find_if(BRANCH_PROTECTION.begin(), BRANCH_PROTECTION.end(),
                                     [&](const BranchProtection& kind) {
                                         return header.find(kind.elfMachine) != std::string::npos;
                                     });
    ASSERT_NE(branch, BRANCH_PROTECTION.end()) << header;

    // Every feature the release's toolchain turns on for this architecture, as
    // debian/rules asks for them all.
    const CommandResult features = runCommand(
        {"env", "DEB_BUILD_MAINT_OPTIONS=hardening=+all", "DEB_HOST_ARCH=" + branch->debianArchitecture,
         "dpkg-buildflags", "--query-features", "hardening"},
        "");
    ASSERT_EQ(features.status, testsupport::SUCCEEDED) << features.err;
    const auto enabled = [&](const std::string& feature) {
        return features.out.find("Feature: " + feature + "\nEnabled: yes") != std::string::npos;
    };

    const CommandResult check = runCommand({"hardening-check", program.string()}, "");
    ASSERT_FALSE(check.out.empty()) << check.err;
    for (const HardeningLine& expected : HARDENING_LINES) {
        EXPECT_NE(features.out.find("Feature: " + expected.feature + "\n"), std::string::npos)
            << "dpkg-buildflags knows no " << expected.feature << "\n" << features.out;
        if (enabled(expected.feature)) {
            EXPECT_TRUE(lineStartingWith(check.out, expected.line + "yes") != "")
                << expected.feature << "\n" << check.out;
        }
    }
    if (enabled("branch")) {
        // Where the toolchain's own start-up files lack the property, no program
        // linked with them has it, whatever its own objects have: then the check
        // says no, and names those files.
        const std::vector<std::string> without =
            startFilesWithout(branch->debianArchitecture, branch->property);
        if (without.empty()) {
            EXPECT_NE(lineStartingWith(check.out, branch->line + "yes"), "") << check.out;
        } else {
            std::string named;
            for (const std::string& file : without) {
                named += " " + file;
            }
            std::cout << "No " << branch->property << " in this toolchain's start-up files"
                      << named << ", so none in the program\n";
            EXPECT_NE(lineStartingWith(check.out, branch->line + "no"), "") << check.out;
        }
    }

    // Stripped, and the symbols in the debug package under the program's build id.
    const CommandResult sections = runCommand({"readelf", "-S", "-n", program.string()}, "");
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << "not stripped";
    EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos) << "not stripped";
    const std::size_t at = sections.out.find("Build ID: ");
    ASSERT_NE(at, std::string::npos) << sections.out;
    const std::string id = sections.out.substr(at + 10, sections.out.find('\n', at) - at - 10);
    ASSERT_GT(id.size(), 2U);
    const CommandResult listing = runCommand({"dpkg-deb", "-c", dbgsym.string()}, "");
    const std::string debugFile =
        "./usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
    EXPECT_NE(listing.out.find(debugFile), std::string::npos) << debugFile << "\n" << listing.out;

    if (enabled("branch")) {
        // The program's own code is built with branch protection, with or
        // without the property: its main, found through the debug file's
        // symbols, begins as such a function does.
        const testsupport::TempDir scratch("quelvane-hardening");
        const std::filesystem::path debug = scratch.path() / "quelvane.debug";
        const CommandResult extracted =
            runCommand({"sh", "-c", "dpkg-deb --fsys-tarfile \"$1\" | tar -xOf - \"$2\" >\"$3\"", "sh",
                        dbgsym.string(), debugFile, debug.string()},
                       "");
        ASSERT_EQ(extracted.status, testsupport::SUCCEEDED) << extracted.err;
        std::string address;
        std::istringstream symbols(runCommand({"readelf", "-sW", debug.string()}, "").out);
        for (std::string line; std::getline(symbols, line);) {
            std::istringstream fields(line);
            std::string number, value, size, type, bind, visibility, index, name;
            fields >> number >> value >> size >> type >> bind >> visibility >> index >> name;
            if (type == "FUNC" && name == "main") {
                address = value;
            }
        }
        ASSERT_NE(address, "") << "no main among the debug file's symbols";
        const unsigned long start = std::stoul(address, nullptr, 16);
        const CommandResult code = runCommand(
            {toolPrefix(branch->debianArchitecture) + "objdump", "-d",
             "--start-address=" + std::to_string(start), "--stop-address=" + std::to_string(start + 4),
             program.string()},
            "");
        EXPECT_TRUE(std::any_of(branch->entries.begin(), branch->entries.end(),
                                [&](const std::string& entry) {
                                    return code.out.find(entry) != std::string::npos;
                                }))
            << code.out << code.err;
    }
}

} // namespace release
