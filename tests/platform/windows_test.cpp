// The Windows program as its zip ships it: what the zip and the executable hold,
// the same zip from any checkout, and quelvane.exe run under Wine on a private X server.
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
// Debian's wine64 (no /usr/bin/wine without `wine`) and its server, without
// TMPDIR: Wine 10 aborts as it starts ("free(): invalid pointer") wherever TMPDIR
// is set, even to /tmp. Windows programs keep their temporary files in the prefix.
const std::vector<std::string> WINE{"env", "-u", "TMPDIR", "/usr/lib/wine/wine64"};
const std::vector<std::string> WINESERVER{"env", "-u", "TMPDIR", "/usr/lib/wine/wineserver"};

std::vector<std::string> withArguments(std::vector<std::string> command,
                                       const std::vector<std::string>& arguments) {
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}
// Wine starts a Windows user land around the program: every wait gets longer.
constexpr std::chrono::milliseconds WINE_PATIENCE = 80s;
// No dialogs: no offer to download Mono or Gecko, no debug channels.
const std::vector<std::string> WINE_QUIET{"WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="};

// The text a Windows console program writes through the C runtime's text mode.
std::string windowsLines(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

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

// A Wine prefix for one test: the template, linked rather than copied (Wine
// replaces the files it changes, the registry included, instead of writing into
// them), and its registry copied all the same. Its Wine processes end with it.
class WinePrefix {
  public:
    WinePrefix() : dir_(workDir("wine")) {
        fs::copy(TEMPLATE, path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                     fs::copy_options::create_hard_links);
        for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
            fs::remove(path() / hive);
            fs::copy_file(TEMPLATE / hive, path() / hive);
        }
    }
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;
    ~WinePrefix() {
        // The Wine server and the services it started outlive the program for a
        // while: end them now, and wait until they have.
        run(withArguments(WINESERVER, {"-k"}), environment(), 30s);
        run(withArguments(WINESERVER, {"-w"}), environment(), 30s);
    }
    fs::path path() const { return dir_.path() / "prefix"; }
    std::vector<std::string> environment() const {
        std::vector<std::string> env = WINE_QUIET;
        env.push_back("WINEPREFIX=" + path().string());
        return env;
    }

  private:
    testsupport::TempDir dir_;
};

// quelvane.exe from the unpacked zip, under Wine and Openbox: Wine's pop-up
// menus take clicks only under a window manager, as every Windows desktop has one.
struct WineViewer {
    WinePrefix prefix;
    e2e::Viewer viewer{options(prefix)};

    static e2e::ViewerOptions options(const WinePrefix& prefix) {
        e2e::ViewerOptions options;
        options.argv =
            withArguments(WINE, {(prefix.path() / "drive_c" / "Quelvane" / "quelvane.exe").string()});
        options.desktop = e2e::Desktop::Openbox;
        options.environment = prefix.environment();
        options.patience = WINE_PATIENCE;
        return options;
    }

    // Everything it wrote, once it has ended, and its exit status.
    std::string endedOutput(int expectedStatus) {
        const testsupport::ExitStatus status = viewer.waitForExit();
        EXPECT_TRUE(status.exited) << "ended by signal " << status.code;
        EXPECT_EQ(status.code, expectedStatus) << "exit status";
        return viewer.process().collectStdout();
    }
};

// The report the Linux build prints, with this display's OpenGL strings: the
// host's probe, since Wine hands the program the same Mesa through GLX.
std::string expectedReport(const std::string& display) {
    const testsupport::CommandResult probe = testsupport::runCommand({GL_STRINGS_BINARY}, display);
    EXPECT_EQ(probe.status.code, 0) << probe.err;
    return probe.out + "\nTouches :\n\tESC - Quitter\n";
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
    const testsupport::CommandResult boot = run(withArguments(WINE, {"wineboot", "--init"}), env);
    EXPECT_EQ(boot.status.code, 0) << boot.err;
    const testsupport::CommandResult done = run(withArguments(WINESERVER, {"-w"}), env);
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
        fs::copy(SOURCE_DIR / "build" / "windows-freeglut-source",
                 checkout / "build" / "windows-freeglut-source",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        shell("cd " + quoted(checkout) + " && scripts/package windows >/dev/null");
        zips[i] = readFile(checkout / "build" / ZIP.filename());
        ASSERT_FALSE(zips[i].empty());
    }
    EXPECT_TRUE(zips[0] == zips[1]) << "the two zips differ";
}

// --- quelvane.exe under Wine --------------------------------------------------------

TEST(WindowsUnderWine, ShowsItsWindowAndFirstPictureReportsAndQuitsWithEscape) {
    WineViewer wine;
    e2e::Viewer& viewer = wine.viewer;
    viewer.expectTitleAndSize();

    e2e::expectFirstFrame(viewer.screenshot());

    const std::string report = expectedReport(viewer.display());
    viewer.key("Escape");
    EXPECT_EQ(wine.endedOutput(1), windowsLines(report + e2e::CREDITS));
}

TEST(WindowsUnderWine, WireframeFromThePopUpMenuThenItsExitEntry) {
    WineViewer wine;
    e2e::Viewer& viewer = wine.viewer;
    const double solid = viewer.meanShapeArea();
    const int solidRight = e2e::lineText(viewer.screenshot(), e2e::Line::Mode).box.right;

    viewer.choose({"Mode", "Wireframe"});
    EXPECT_LT(viewer.meanShapeArea(), 0.35 * solid); // twelve edges instead of faces
    // "Solid" becomes "Wireframe": four characters longer.
    EXPECT_NEAR(e2e::lineText(viewer.screenshot(), e2e::Line::Mode).box.right - solidRight,
                4 * testsupport::overlayCellWidth(), 3.0);

    const std::string report = expectedReport(viewer.display());
    viewer.choose({"Exit (esc)"});
    EXPECT_EQ(wine.endedOutput(1), windowsLines(report + e2e::CREDITS));
}

} // namespace
