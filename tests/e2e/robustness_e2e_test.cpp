// The viewer under a long run, a stall, odd arguments and no display; the storm
// of keys is among the key tests.
#include "text_file.h"
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A display that no X server on the machine can serve while this lives, whatever
// other runs start: it holds the name of the display's abstract socket, which
// every server of X.Org's binds first, giving the number up where it is taken.
// A client's connection there is refused, and so at the path beside it, where a
// socket can only be one that a killed server left and nobody listens on.
class UnservedDisplay {
  public:
    UnservedDisplay() {
        for (int number = 100; number < 1000 && display_.empty(); ++number) {
            fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            name.copy(address.sun_path + 1, sizeof address.sun_path - 1); // the abstract's
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
                display_ = ":" + std::to_string(number);
            } else if (fd_ >= 0) {
                close(fd_);
            }
        }
        if (display_.empty()) {
            throw std::runtime_error("no display number left to hold");
        }
    }
    UnservedDisplay(const UnservedDisplay&) = delete;
    UnservedDisplay& operator=(const UnservedDisplay&) = delete;
    ~UnservedDisplay() { close(fd_); }

    const std::string& display() const { return display_; }

  private:
    int fd_ = -1;
    std::string display_;
};

long residentKiB(pid_t pid) {
    const std::string status = testsupport::readFile("/proc/" + std::to_string(pid) + "/status");
    for (const std::string& line : testsupport::linesOf(status)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The viewer's resident size read at a steady pace on a thread of its own, from
// its start until its end, whatever the test's own loop is doing meanwhile.
class ResidentSampler {
  public:
    struct Reading {
        std::chrono::steady_clock::duration at; // since the sampler started
        long kib;
    };

    ResidentSampler(pid_t pid, std::chrono::steady_clock::duration every,
                    std::chrono::steady_clock::duration until)
        : start_(std::chrono::steady_clock::now()),
          thread_([this, pid, every, until](const std::stop_token& stop) {
              for (auto next = start_; !stop.stop_requested() && next < start_ + until;
                   next += every) {
                  std::this_thread::sleep_until(next);
                  const long kib = residentKiB(pid);
                  if (kib > 0) { // none once the viewer has gone
                      const std::lock_guard lock(mutex_);
                      readings_.push_back({std::chrono::steady_clock::now() - start_, kib});
                  }
              }
          }) {}

    std::chrono::steady_clock::time_point start() const { return start_; }

    // Stops the sampler and returns its readings, oldest first.
    std::vector<Reading> finish() {
        thread_.request_stop();
        thread_.join();
        return readings_;
    }

  private:
    const std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::vector<Reading> readings_;
    std::jthread thread_; // last: it starts once everything it uses exists
};

// Host only: the resident size read is that of the process the runtime starts,
// where qemu's cache of translated code and Wine's loaded DLLs grow with the
// code the program reaches, so only the host's says whether the viewer leaks;
// and not in the sanitizer build, whose viewer holds freed memory in quarantine
// by design (tests/CMakeLists.txt).
TEST(Soak, MemoryStaysFlatOverAMinuteOfShapeChanges) {
    e2e::Viewer viewer;
    // A reading every quarter of a second for a minute, taken by the clock: a
    // pass of the loop below may take long on a busy machine, the readings
    // still fall evenly.
    ResidentSampler sampler(viewer.process().pid(), 250ms, 60s);
    const auto start = sampler.start();
    // First every shape in both modes once: the driver builds what each one needs.
    for (const char* mode : {"Wireframe", "Solid"}) {
        viewer.choose({"Mode", mode});
        for (const std::string& shape : e2e::SHAPE_MENU) {
            viewer.choose({"Geometric Object", shape});
        }
    }
    // Then the same changes over and over until the minute is up.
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
    }
    const std::vector<ResidentSampler::Reading> readings = sampler.finish();
    // The resident size still creeps up for some twenty seconds (longer on a
    // busy machine), and it jumps up and back by one block of the heap, 1 MiB
    // and a page, as buffers come and go, whenever a reading happens to fall.
    // So the last two quarters of the minute are compared by both their highest
    // and their lowest readings: a leak raises the whole band, its top and its
    // bottom; a jump or the last of the creep moves only one of them.
    struct Band {
        const char* name;
        std::chrono::seconds from, to;
        long lowest = LONG_MAX;
        long highest = 0;
        int count = 0;
    };
    Band third{"third quarter", 30s, 45s};
    Band fourth{"fourth quarter", 45s, 60s};
    for (const ResidentSampler::Reading& reading : readings) {
        for (Band* band : {&third, &fourth}) {
            if (reading.at >= band->from && reading.at < band->to) {
                band->lowest = std::min(band->lowest, reading.kib);
                band->highest = std::max(band->highest, reading.kib);
                ++band->count;
            }
        }
    }
    // Sixty are due in each quarter; a sampler starved for most of one says so
    // rather than compare what it did not see.
    for (const Band& band : {third, fourth}) {
        ASSERT_GE(band.count, 20) << "readings of the resident size in the " << band.name
                                  << " of the minute, of 60 due";
    }
    const bool bandRose =
        fourth.highest - third.highest >= 1024 && fourth.lowest - third.lowest >= 1024;
    EXPECT_FALSE(bandRose) << "resident size, third quarter " << third.lowest << " to "
                           << third.highest << " KiB, fourth " << fourth.lowest << " to "
                           << fourth.highest << " KiB";
    viewer.quitWithEscape();
}

TEST(Faults, AStalledViewerResumesAndStillQuits) {
    e2e::Viewer viewer;
    // The stall itself is the fault: three seconds in which the viewer neither
    // draws nor reads its events.
    viewer.process().signal(SIGSTOP);
    std::this_thread::sleep_for(3s);
    viewer.process().signal(SIGCONT);
    // Turning again: a picture after the first one drawn since the stall.
    testsupport::Image shot = viewer.screenshot();
    ASSERT_NO_THROW(shot = viewer.changed(viewer.changed(shot, e2e::SHAPE_AREA), e2e::SHAPE_AREA));
    viewer.quitWithEscape();
}

TEST(Faults, ArgumentsGlutDoesNotKnowAreLeftAlone) {
    e2e::Viewer viewer(e2e::command({"--frobnicate", "extra", "-q"}));
    EXPECT_TRUE(viewer.running());
    EXPECT_GT(testsupport::footprint(viewer.screenshot(), testsupport::isShapeColour).count, 1000);
    viewer.quitWithEscape();
}

// Host only: Wine needs the display for itself before the program starts, and
// says so in its own words, and the arm64 freeglut is the same source.
TEST(NoDisplay, GlutSaysSoAndTheViewerEndsCleanly) {
    // DISPLAY names a server of the test's own, never one of another run's, and
    // the option one that no server can have.
    const testsupport::XServer ours;
    const UnservedDisplay nowhere;
    const struct {
        const char* what;
        std::string display;
        std::vector<std::string> args;
    } cases[] = {
        {"DISPLAY empty", "", e2e::command()},
        {"no such display", ours.display(), e2e::command({"-display", nowhere.display()})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::CommandResult result = testsupport::runCommand(c.args, c.display);
        EXPECT_TRUE(result.status.exited) << "ended by " << testsupport::endedBy(result.status);
        EXPECT_EQ(result.status.code, 1);
        EXPECT_NE(result.err.find("freeglut"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
