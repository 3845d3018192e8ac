// The viewer under a long run, a stall, odd arguments and no display; the storm
// of keys is among the key tests.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

TEST(Soak, MemoryStaysFlatOverAMinuteOfShapeChanges) {
#if defined(__SANITIZE_ADDRESS__)
    // The viewer of a sanitizer build holds freed memory in quarantine for a
    // while, by design: its resident size grows whether or not it leaks, and
    // the leak checker at its exit is what watches for leaks there.
    GTEST_SKIP() << "the resident size says nothing under AddressSanitizer";
#endif
    e2e::Viewer viewer;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = viewer.process().pid();
    // First every shape in both modes once: the driver builds what each one needs.
    for (const char* mode : {"Wireframe", "Solid"}) {
        viewer.choose({"Mode", mode});
        for (const std::string& shape : e2e::SHAPE_MENU) {
            viewer.choose({"Geometric Object", shape});
        }
    }
    // Then the same changes over and over. The resident size still creeps up for
    // some twenty seconds (longer on a busy machine), and it jumps up and back by
    // one block of the heap, 1 MiB and a page, as buffers come and go, whenever
    // a reading happens to fall. So the last two quarters of the minute are
    // compared by both their highest and their lowest readings: a leak raises
    // the whole band, its top and its bottom; a jump or the last of the creep
    // moves only one of them.
    struct Band {
        long lowest = LONG_MAX;
        long highest = 0;
    };
    const auto settled = start + 30s;
    const auto half = start + 45s;
    Band third;
    Band fourth;
    std::size_t next = 0;
    while (std::chrono::steady_clock::now() - start < 60s) {
        viewer.choose({"Geometric Object", e2e::SHAPE_MENU[next++ % e2e::SHAPE_MENU.size()]});
        if (next % 4 == 0) {
            viewer.choose({"Mode", next % 8 == 0 ? "Solid" : "Wireframe"});
        }
        // Each shape stays for a few ticks of the counter, whatever the machine's pace.
        testsupport::Image shot = viewer.screenshot();
        for (int tick = 0; tick < 5; ++tick) {
            shot = viewer.changed(shot, e2e::lineBox(e2e::Line::Counter),
                                  testsupport::isOverlayColour);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= settled) {
            Band& band = now < half ? third : fourth;
            const long resident = residentKiB(pid);
            band.lowest = std::min(band.lowest, resident);
            band.highest = std::max(band.highest, resident);
        }
    }
    ASSERT_GT(third.highest, 0);
    ASSERT_GT(fourth.highest, 0);
    const bool bandRose =
        fourth.highest - third.highest >= 1024 && fourth.lowest - third.lowest >= 1024;
    EXPECT_FALSE(bandRose) << "resident size, third quarter " << third.lowest << " to "
                           << third.highest << " KiB, fourth " << fourth.lowest << " to "
                           << fourth.highest << " KiB";
    viewer.quitWithEscape();
}

class Faults : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(Faults, AStalledViewerResumesAndStillQuits) {
    e2e::Viewer viewer(GetParam());
    // The stall itself is the fault: three seconds in which the viewer neither
    // draws nor reads its events.
    viewer.process().signal(SIGSTOP);
    std::this_thread::sleep_for(3s);
    viewer.process().signal(SIGCONT);
    // Turning again: a picture after the first one drawn since the stall.
    const testsupport::Box area{0, 0, 349, 270};
    testsupport::Image shot = viewer.screenshot();
    ASSERT_NO_THROW(shot = viewer.changed(viewer.changed(shot, area), area));
    viewer.quitWithEscape();
}

TEST_P(Faults, ArgumentsGlutDoesNotKnowAreLeftAlone) {
    e2e::Viewer viewer({QUELVANE_BINARY, "--frobnicate", "extra", "-q"}, GetParam());
    EXPECT_TRUE(viewer.running());
    EXPECT_GT(testsupport::footprint(viewer.screenshot(), testsupport::isShapeColour).count, 1000);
    viewer.quitWithEscape();
}

INSTANTIATE_TEST_SUITE_P(, Faults, testing::ValuesIn(e2e::DESKTOPS), e2e::desktopName);

TEST(NoDisplay, GlutSaysSoAndTheViewerEndsCleanly) {
    testsupport::XServer unused; // only so that ":199" below is surely not ours
    const struct {
        const char* what;
        std::string display;
        std::vector<std::string> args;
    } cases[] = {
        {"DISPLAY empty", "", {QUELVANE_BINARY}},
        {"no such display", ":0", {QUELVANE_BINARY, "-display", ":199"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::CommandResult result = testsupport::runCommand(c.args, c.display);
        EXPECT_TRUE(result.status.exited) << "ended by signal " << result.status.code;
        EXPECT_EQ(result.status.code, 1);
        EXPECT_NE(result.err.find("freeglut"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
