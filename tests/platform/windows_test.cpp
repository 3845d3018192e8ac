// The Windows program as its zip ships it: what the zip and the executable hold,
// and the same zip from any checkout; and the booted Wine prefix in which the one
// suite (tests/e2e) runs quelvane.exe from the zip.
#include "temp_dir.h"
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path ZIP = WINDOWS_ZIP;               // made by scripts/package windows (a fixture)
const fs::path TEMPLATE = WINE_PREFIX_TEMPLATE; // a booted Wine prefix with the zip unpacked
const fs::path WORK = PLATFORM_WORK_DIR;        // where each test keeps what it makes
const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;
const std::string WINE =
    "/usr/lib/wine/wine64"; // Debian's wine64 (no /usr/bin/wine without `wine`)
const std::string WINESERVER = "/usr/lib/wine/wineserver";
// No dialogs: no offer to download Mono or Gecko, no debug channels.
const std::vector<std::string> WINE_QUIET{"WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command to its end with more environment; its output and status.
testsupport::CommandResult run(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment,
                               std::chrono::milliseconds timeout = 10min) {
    testsupport::ChildOptions options;
    options.environment = environment;
    testsupport::Child child(argv, options);
    std::optional<testsupport::ExitStatus> status = child.wait(timeout);
    if (!status) {
        status = child.stop(0ms);
    }
    return {status.value_or(testsupport::ExitStatus{false, SIGKILL}), child.collectStdout(),
            child.collectStderr()};
}

std::string shell(const std::string& script) {
    const testsupport::CommandResult result = run({"bash", "-c", script}, {});
    if (!result.status.exited || result.status.code != 0) {
        throw std::runtime_error(script + " failed: " + result.err);
    }
    return result.out;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A folder of the test's own under the build folder, removed with it.
testsupport::TempDir workDir(const std::string& name) {
    return testsupport::TempDir(name, WORK);
}

// --- The fixture's own steps, run by CTest before and after the tests -------------

// Booting a prefix takes Wine a while, so it is done once: on an X server of
// its own, with the zip unpacked in it as a user would unpack it.
TEST(WineTemplate, Create) {
    fs::remove_all(TEMPLATE);
    fs::create_directories(TEMPLATE.parent_path());
    testsupport::XServer server;
    std::vector<std::string> env = WINE_QUIET;
    env.push_back("WINEPREFIX=" + TEMPLATE.string());
    env.push_back("DISPLAY=" + server.display());
    const testsupport::CommandResult boot = run({WINE, "wineboot", "--init"}, env);
    EXPECT_EQ(boot.status.code, 0) << boot.err;
    const testsupport::CommandResult done = run({WINESERVER, "-w"}, env);
    EXPECT_EQ(done.status.code, 0) << done.err;
    ASSERT_TRUE(fs::exists(TEMPLATE / "system.reg")) << boot.err;
    shell("python3 -m zipfile -e " + quoted(ZIP) + " " + quoted(TEMPLATE / "drive_c" / "Quelvane"));
    ASSERT_TRUE(fs::exists(TEMPLATE / "drive_c" / "Quelvane" / "quelvane.exe"));
}

TEST(WineTemplate, Remove) {
    fs::remove_all(TEMPLATE);
    EXPECT_FALSE(fs::exists(TEMPLATE));
}

// --- The zip and the executable ---------------------------------------------------

TEST(WindowsZip, HoldsTheProgramItsLicencesAndWindowsText) {
    const testsupport::TempDir dir = workDir("zip");
    shell("python3 -m zipfile -e " + quoted(ZIP) + " " + quoted(dir.path()));
    const std::string listing =
        shell("python3 -c 'import sys, zipfile; print(*zipfile.ZipFile(sys.argv[1]).namelist(), "
              "sep=\"\\n\")' " +
              quoted(ZIP));
    EXPECT_EQ(listing, "quelvane.exe\nREADME.txt\nLICENSE.txt\nlicenses/freeglut.txt\n"
                       "licenses/mingw-w64-runtime.txt\nlicenses/gcc-runtime.txt\n");

    // Each notice says what it covers; every line of every text ends as on Windows.
    const std::pair<const char*, const char*> texts[] = {
        {"LICENSE.txt", "MIT License"},
        {"README.txt", "double-click quelvane.exe"},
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
    for (const char* topic : {"right mouse button", "Escape", "console window", "Exit (esc)"}) {
        EXPECT_NE(readme.find(topic), std::string::npos) << topic;
    }
}

TEST(WindowsExecutable, IsAConsoleProgramNeedingOnlyWindowsOwnDlls) {
    const testsupport::TempDir dir = workDir("exe");
    shell("python3 -m zipfile -e " + quoted(ZIP) + " " + quoted(dir.path()));
    const std::string headers =
        shell("x86_64-w64-mingw32-objdump -p " + quoted(dir.path() / "quelvane.exe"));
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
    // The version resource's strings, in UTF-16 as Windows shows them.
    const std::string exe = readFile(dir.path() / "quelvane.exe");
    for (const char* value : {"Quelvane", "1.0.0", "MIT License", "quelvane.exe"}) {
        std::string wide;
        for (const char* c = value; *c != '\0'; ++c) {
            wide += *c;
            wide += '\0';
        }
        EXPECT_NE(exe.find(wide), std::string::npos) << value;
    }
    // No build path and no link time: the zip is the same from any checkout.
    EXPECT_EQ(exe.find(SOURCE_DIR.string()), std::string::npos);
    EXPECT_NE(headers.find("Time/Date\t\tThu Jan  1 00:00:00 1970"), std::string::npos);
}

// Two checkouts at different paths, each building freeglut and the program
// itself: the same zip to the byte. Only freeglut's fetched source is shared.
TEST(WindowsZip, IsTheSameFromTwoCheckoutsAtDifferentPaths) {
    const testsupport::TempDir dir = workDir("twice");
    const fs::path checkouts[] = {dir.path() / "a" / "quelvane",
                                  dir.path() / "elsewhere" / "b" / "quelvane-copy"};
    std::string zips[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path& checkout = checkouts[i];
        SCOPED_TRACE(checkout.string());
        fs::create_directories(checkout / "build");
        shell("cd " + quoted(SOURCE_DIR) + " && source scripts/setup-common.sh && copy_source " +
              quoted(checkout));
        // build/freeglut-windows/VERSION/source, for each version fetched.
        for (const auto& version :
             fs::directory_iterator(SOURCE_DIR / "build" / "freeglut-windows")) {
            if (fs::exists(version.path() / "source")) {
                const fs::path copy =
                    checkout / "build" / "freeglut-windows" / version.path().filename() / "source";
                fs::create_directories(copy);
                fs::copy(version.path() / "source", copy,
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            }
        }
        shell("cd " + quoted(checkout) + " && scripts/package windows >/dev/null");
        zips[i] = readFile(checkout / "build" / ZIP.filename());
        ASSERT_FALSE(zips[i].empty());
    }
    EXPECT_TRUE(zips[0] == zips[1]) << "the two zips differ";
}

} // namespace
