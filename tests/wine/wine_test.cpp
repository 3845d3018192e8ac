// Wine as the one suite (tests/e2e) runs quelvane.exe under it: the booted
// prefix each viewer gets a copy of, and what Wine itself must get right.
#include "picture_file.h"
#include "temp_dir.h"
#include "text_file.h"
#include "viewer_process.h"
#include "wine_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The windows preset's build, and the icons, one a size, each named by its size.
const fs::path WINDOWS_BUILD_DIR = wine::settings().windowsBuild;
const fs::path ICONS = wine::settings().icons;
// Where the program lies in the template, as the row runs it.
const fs::path PROGRAM = e2e::build().command.back();

// Wine and its server, started as the one suite starts them (wine_runtime.h).
const fs::path TEMPLATE = wine::prefixTemplate(); // the booted prefix
const std::vector<std::string> WINE = wine::wineCommand();
const std::vector<std::string> WINESERVER = wine::serverCommand();
// No dialogs, and of Wine's messages only its errors.
const std::vector<std::string> WINE_QUIET = e2e::strings(e2e::build().environment);

std::vector<std::string> withArguments(std::vector<std::string> command,
                                       const std::vector<std::string>& arguments) {
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

using testsupport::readFile;

// Runs a command to its end with more environment; its output and status.
testsupport::CommandResult run(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment) {
    testsupport::ChildOptions options;
    options.environment = environment;
    return testsupport::runCommand(argv, options, 10min);
}

using testsupport::shellOutput;

std::string quoted(const fs::path& path) {
    return testsupport::shellQuoted(path.string());
}

// --- The fixture's own steps, run by CTest before and after the tests -------------

// Debian's Wine keeps its servers' sockets in a folder it makes in the system's
// temporary directory, /tmp here as Wine runs without TMPDIR, and names in the
// prefix's wineserver file; every copy of the template shares the template's
// folder through that file. It goes with the template, once no server is left
// in it. (A user with a /run/user folder gets /run/user/UID/wine instead, and
// no wineserver file.)
void removeTemplate() {
    if (fs::exists(TEMPLATE / "wineserver")) {
        const std::string name = readFile(TEMPLATE / "wineserver");
        // As Wine makes it with mkdtemp: nothing else of /tmp is removed.
        ASSERT_TRUE(std::regex_match(name, std::regex("wine-[A-Za-z0-9]{6}")))
            << "the template's wineserver file names " << name;
        const fs::path servers = fs::path("/tmp") / name;
        if (fs::is_directory(servers)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(servers)) {
                EXPECT_FALSE(entry.is_socket()) << "a Wine server still runs: " << entry.path();
            }
        }
        fs::remove_all(servers);
    }
    fs::remove_all(TEMPLATE);
}

// Booting a prefix takes Wine a while, so it is done once: on an X server of
// its own, with the Windows build installed in it as its zip holds it, in the
// folder where the row runs the program.
TEST(WineTemplate, Create) {
    ASSERT_NO_FATAL_FAILURE(removeTemplate()); // a run stopped before its end left one
    fs::create_directories(TEMPLATE.parent_path());
    testsupport::XServer server;
    std::vector<std::string> env = WINE_QUIET;
    env.push_back("WINEPREFIX=" + TEMPLATE.string());
    env.push_back("DISPLAY=" + server.display());
    const testsupport::CommandResult boot = run(withArguments(WINE, {"wineboot", "--init"}), env);
    EXPECT_EQ(boot.status, testsupport::SUCCEEDED) << boot.err;
    const testsupport::CommandResult done = run(withArguments(WINESERVER, {"-w"}), env);
    EXPECT_EQ(done.status, testsupport::SUCCEEDED) << done.err;
    ASSERT_TRUE(fs::exists(TEMPLATE / "system.reg")) << boot.err;
    shellOutput("cmake --install " + quoted(WINDOWS_BUILD_DIR) + " --prefix " +
                quoted(PROGRAM.parent_path()) + " >/dev/null");
    ASSERT_TRUE(fs::exists(PROGRAM)) << "the windows build installs no " << PROGRAM.filename();
}

TEST(WineTemplate, Remove) {
    ASSERT_NO_FATAL_FAILURE(removeTemplate());
    EXPECT_FALSE(fs::exists(TEMPLATE));
}

// --- quelvane.exe under Wine --------------------------------------------------------

// The viewer's window carries the program's icon, not Wine's default: Wine
// hands the icon of the window's class to X as _NET_WM_ICON, one image a size
// (width, height, then ARGB pixels), which a desktop shows in the title bar and
// the taskbar. Each image is the program's own at that size, within what
// scaling changes.
// Wine's server kills a program whose Unix process is still running the C
// library's exit half a second after the program ended for Windows, as on a
// busy machine a viewer's may: quitting must still end it with status 1, the
// exit code Windows reports, and the whole of its output.
TEST(WindowsUnderWine, AViewerSlowToFinishItsExitStillEndsWithItsOwnStatus) {
    e2e::ViewerOptions options;
    options.environment = {"LD_PRELOAD=" + std::string(wine::settings().slowExitLibrary),
                           "SLOW_EXIT_PROGRAM=" + PROGRAM.filename().string(), "SLOW_EXIT_MS=1500"};
    e2e::Viewer viewer(options);
    viewer.quitWithEscape();
    const std::optional<testsupport::ExitStatus> ended = viewer.process().wait(0ms);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(!ended->exited && ended->code == SIGKILL)
        << "Wine let the slow exit finish, so this shows nothing: the Unix process ended with "
        << testsupport::endedBy(*ended);
}

// Windows programs find their shared user data at a fixed address, which Wine
// reserves before anything of the host's is loaded only through its preloader.
// Without it the reservation comes after the host's libraries and heap: now and
// then the heap lies on that page, and Wine gives up at once, with no window. A
// page mapped there by a library preloaded into the viewer stands for that heap;
// Wine's loader told not to use its preloader shows that the page is the fault.
TEST(WindowsUnderWine, AViewerStartsWhateverTheHostMapsWhereWindowsKeepsItsSharedData) {
    const std::string pageTaken =
        "LD_PRELOAD=" + std::string(wine::settings().sharedDataPageLibrary);
    {
        e2e::ViewerOptions options;
        options.environment = {pageTaken};
        e2e::Viewer viewer(options);
        viewer.quitWithEscape();
    }
    e2e::ViewerOptions withoutPreloader;
    withoutPreloader.environment = {pageTaken, "WINELOADERNOEXEC=1"};
    try {
        e2e::Viewer viewer(withoutPreloader);
        ADD_FAILURE() << "the viewer started without Wine's preloader too: this shows nothing";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("failed to map the shared user data"),
                  std::string::npos)
            << e.what();
    }
}

TEST(WindowsUnderWine, WindowCarriesTheProgramsIcon) {
    e2e::Viewer viewer; // quelvane.exe as the one suite runs it
    const testsupport::CommandResult property =
        run({"xprop", "-display", viewer.display(), "-id", viewer.window(), "-notype", "-f",
             "_NET_WM_ICON", "32c", "_NET_WM_ICON"},
            {});
    ASSERT_EQ(property.status, testsupport::SUCCEEDED) << property.err;
    const std::size_t equals = property.out.find('=');
    ASSERT_NE(equals, std::string::npos) << "no _NET_WM_ICON: " << property.out;
    std::vector<std::uint32_t> values;
    std::istringstream numbers(property.out.substr(equals + 1));
    for (std::string number; std::getline(numbers, number, ',');) {
        values.push_back(static_cast<std::uint32_t>(std::stoul(number)));
    }

    int images = 0;
    for (std::size_t at = 0; at + 2 <= values.size(); ++images) {
        const int width = static_cast<int>(values[at]), height = static_cast<int>(values[at + 1]);
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ASSERT_EQ(width, height);
        ASSERT_LE(at + 2 + static_cast<std::size_t>(width) * height, values.size());
        // The icon of that size, or the largest scaled to it.
        const fs::path own = ICONS / (std::to_string(width) + ".png");
        int largest = 0;
        for (const fs::directory_entry& icon : fs::directory_iterator(ICONS)) {
            largest = std::max(largest, std::atoi(icon.path().stem().c_str()));
        }
        const testsupport::RgbaImage expected =
            fs::exists(own)
                ? testsupport::readRgba(own)
                : testsupport::readRgba(ICONS / (std::to_string(largest) + ".png"), width);
        ASSERT_EQ(expected.width, width);
        // The mean difference of the premultiplied colours and the alpha, on 0..255.
        double difference = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t argb = values[at + 2 + static_cast<std::size_t>(y) * width + x];
                const int shown[4] = {static_cast<int>(argb >> 16 & 0xff),
                                      static_cast<int>(argb >> 8 & 0xff),
                                      static_cast<int>(argb & 0xff), static_cast<int>(argb >> 24)};
                const std::uint8_t* pixel = expected.at(x, y);
                for (int c = 0; c < 3; ++c) {
                    difference += std::abs(shown[c] * shown[3] - pixel[c] * pixel[3]) / 255.0;
                }
                difference += std::abs(shown[3] - pixel[3]);
            }
        }
        difference /= 4.0 * width * height;
        std::cout << width << " px: mean difference " << difference << "\n";
        EXPECT_LT(difference, 10.0) << "not the program's icon";
        at += 2 + static_cast<std::size_t>(width) * height;
    }
    EXPECT_GT(images, 0);
    viewer.quitWithEscape();
}

} // namespace
