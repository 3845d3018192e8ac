// However the viewer misbehaves, and even when the test process is killed, the
// viewer, its window manager and its X server do not outlive the test, and no
// wait outlasts its deadline.
#include "openbox.h"
#include "temp_dir.h"
#include "text_file.h"
#include "viewer_process.h"
#include "wait.h"
#include "xserver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <tuple>

namespace {

using namespace std::chrono_literals;

// The state letter and parent of a process from /proc; nullopt once it is gone.
std::optional<std::pair<char, pid_t>> stateAndParent(pid_t pid) {
    const std::string text = testsupport::readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = text.rfind(')'); // the command name may hold anything
    if (name == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(name + 1));
    char state = '?';
    pid_t parent = 0;
    rest >> state >> parent;
    return std::pair{state, parent};
}

// Running, or stopped: anything but ended. A process that ended and is one of
// ours is reaped on the way.
bool alive(pid_t pid) {
    int raw = 0;
    waitpid(pid, &raw, WNOHANG);
    const auto process = stateAndParent(pid);
    return process && process->first != 'Z';
}

bool goneWithin(pid_t pid, std::chrono::milliseconds timeout) {
    return testsupport::waitUntil([&] { return !alive(pid); }, timeout);
}

// A file as told apart from any other, over time too: its number, which a file
// made after it is gone may get again, and when it last changed (a socket, when
// it was bound). Nothing where there is no file.
std::optional<std::tuple<dev_t, ino_t, time_t, long>>
fileIdentity(const std::filesystem::path& file) {
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return std::tuple{st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

// This process's children, ended ones that nobody reaped included.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto process = stateAndParent(std::stoi(name));
        if (process && process->second == getpid()) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

// Host only: a check of the tests' own kit, which starts a shell, not a build.
TEST(FailedStart, AViewerThatNeverShowsAWindowFailsInTimeAndLeavesNothing) {
    // It ignores SIGTERM, never ends, and leaves a child of its own behind.
    const testsupport::TempDir dir("quelvane-teardown");
    const std::filesystem::path grandchild = dir.path() / "grandchild";
    const std::string script =
        "trap '' TERM; sleep 1000 & echo $! >'" + grandchild.string() + "'; wait";
    try {
        e2e::ViewerOptions options;
        options.argv = {"sh", "-c", script};
        options.patience = 10s;
        e2e::Viewer viewer(options);
        ADD_FAILURE() << "a window appeared";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no window named"), std::string::npos) << e.what();
    }
    pid_t sleeper = 0;
    std::ifstream(grandchild) >> sleeper;
    ASSERT_GT(sleeper, 0);
    if (!goneWithin(sleeper, 10s)) { // once gone, its number may be another's
        ADD_FAILURE() << "the child's own child still runs";
        ::kill(sleeper, SIGKILL);
    }
    EXPECT_EQ(children(), std::vector<pid_t>{}) << "the X server or the child was left behind";
}

// Host only, as above. A program that ends at once, as a build its runtime cannot
// start does, fails the start as soon as it has ended, with how it ended and
// what it said, not after the whole patience.
TEST(FailedStart, AViewerThatEndsAtOnceFailsAtOnceWithItsErrors) {
    e2e::ViewerOptions options;
    options.argv = {"sh", "-c", "echo cannot run this >&2; exit 3"};
    options.patience = 60s;
    const auto start = std::chrono::steady_clock::now();
    try {
        e2e::Viewer viewer(options);
        ADD_FAILURE() << "a window appeared";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("before the viewer ended (exit status 3)"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot run this"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

// Host only, as above. A sanitizer that stops the viewer on a finding of its
// own ends it with the output it buffered unwritten, the credits among them: the
// failure says first what the sanitizer found, not only that the credits are missing.
TEST(FailedQuit, ASanitizerThatStopsTheViewerIsNamedFirst) {
    const std::string script = "\"$0\" >/dev/null; "
                               "echo '==7==ERROR: LeakSanitizer: detected memory leaks' >&2; "
                               "echo 'SUMMARY: AddressSanitizer: 188 byte(s) leaked' >&2; exit 1";
    e2e::Viewer viewer(
        std::vector<std::string>{"sh", "-c", script, std::string(e2e::build().command.back())});
    testing::TestPartResultArray failures;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        viewer.quitWithEscape();
    }
    ASSERT_GE(failures.size(), 2) << "the sanitizer's finding and the missing credits";
    const std::string first = failures.GetTestPartResult(0).message();
    EXPECT_NE(first.find("its sanitizer stopped the viewer"), std::string::npos) << first;
    EXPECT_NE(first.find("ERROR: LeakSanitizer: detected memory leaks\n"
                         "SUMMARY: AddressSanitizer: 188 byte(s) leaked\n"),
              std::string::npos)
        << first;
}

// Host only, as above. An X server or window manager that ends before it is
// ready fails the start saying how it ended: a stand-in on PATH ends as told.
TEST(FailedStart, AServerOrWindowManagerThatEndsFirstSaysHow) {
    const struct {
        const char* program;
        const char* script;
        const char* said;
    } cases[] = {
        {"Xvfb", "exit 2", "Xvfb ended (exit status 2) before it reported a display"},
        {"Xvfb", "kill -KILL $$",
         "Xvfb ended (signal 9 (SIGKILL, Killed), which the kernel's OOM killer sends when memory "
         "runs out) before it reported a display"},
        {"openbox", "kill -SEGV $$",
         "Openbox ended (signal 11 (SIGSEGV, Segmentation fault)) before it could take charge of "},
    };
    const testsupport::XServer server; // the real one, for the window manager's cases
    const std::string path = std::getenv("PATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const testsupport::TempDir bin("quelvane-stand-in");
        std::ofstream(bin.path() / c.program) << "#!/bin/sh\n" << c.script << "\n";
        std::filesystem::permissions(bin.path() / c.program, std::filesystem::perms::owner_all);
        setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
        try {
            if (std::string_view(c.program) == "Xvfb") {
                const testsupport::XServer failing;
            } else {
                const testsupport::Openbox failing(server.display());
            }
            ADD_FAILURE() << c.program << " started";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
        setenv("PATH", path.c_str(), 1);
    }
}

// Host only: checks of the tests' own kit. How a process ended, as every failure
// says it: by its signal's name, and for a SIGKILL by who sent it, the test on a
// bound of its own or, most likely, the kernel's OOM killer, which a person
// reading the failure should look into first.
TEST(EndedChild, IsSaidToHaveEndedByItsSignalAndWhoSentIt) {
    const struct {
        const char* what;
        std::string script;
        std::chrono::milliseconds bound;
        const char* said;
    } cases[] = {
        {"its own status", "exit 3", 20s, "exit status 3"},
        {"a signal of its own", "kill -SEGV $$", 20s, "signal 11 (SIGSEGV, Segmentation fault)"},
        {"a SIGKILL nobody in the test sent", "kill -KILL $$", 20s,
         "signal 9 (SIGKILL, Killed), which the kernel's OOM killer sends when memory runs out"},
        {"the test's SIGTERM once its bound was up", "sleep 60", 1s,
         "signal 15 (SIGTERM, Terminated), sent by the test once the process had run past its "
         "bound of 1 s"},
        {"the test's SIGKILL for a command that ignores SIGTERM", "trap '' TERM; sleep 60 & wait",
         1s,
         "signal 9 (SIGKILL, Killed), sent by the test once the process had run past its bound "
         "of 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::CommandResult result =
            testsupport::runCommand({"sh", "-c", c.script}, testsupport::ChildOptions{}, c.bound);
        EXPECT_EQ(testsupport::endedBy(result.status), c.said);
    }
    // A child that outlives a stop's grace, ignoring the SIGTERM, gets the SIGKILL.
    testsupport::Child stubborn({"sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"},
                                testsupport::ChildOptions{});
    ASSERT_TRUE(testsupport::waitUntil([&] { return stubborn.collectStdout() == "ready\n"; }, 10s));
    const std::optional<testsupport::ExitStatus> stopped = stubborn.stop(1s);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(testsupport::endedBy(*stopped),
              "signal 9 (SIGKILL, Killed), sent by the test once the process had run past its "
              "bound of 1 s");
}

// Host only, as above. A viewer that ends while the driver waits for it, as one
// the kernel kills for memory does, fails the wait at once, saying how it ended,
// not only that no menu or picture came in time. The "viewer" runs the real one
// in the background, for a window; once told, it stops it, and when the case
// says, kills it and itself: for the menu, once the pointer moves, which the
// driver does just before it clicks for the menu and waits.
TEST(EndedChild, AViewerThatEndsDuringAWaitFailsItAtOnceSayingHow) {
    const struct {
        const char* awaited;
        const char* when;
        void (*await)(const e2e::Viewer&);
    } cases[] = {
        {"a new menu",
         "at=$(xdotool getmouselocation); until [ \"$(xdotool getmouselocation)\" != \"$at\" ]; do "
         "sleep 0.02; done",
         [](const e2e::Viewer& viewer) {
             viewer.choose({"Geometric Object", "Cone"});
         }},
        {"a picture of it", ":",
         [](const e2e::Viewer& viewer) { viewer.changed(viewer.screenshot(), e2e::SHAPE_AREA); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.awaited);
        const testsupport::TempDir dir("quelvane-teardown");
        const std::filesystem::path told = dir.path() / "told";
        const std::filesystem::path stopped = dir.path() / "stopped";
        e2e::ViewerOptions options;
        options.argv = {"sh",
                        "-c",
                        "\"$0\" & viewer=$!; until [ -e \"$1\" ]; do sleep 0.05; done; "
                        "kill -STOP $viewer; : >\"$2\"; " +
                            std::string(c.when) +
                            "; echo 'the last words' >&2; kill -KILL $viewer $$",
                        std::string(e2e::build().command.back()),
                        told.string(),
                        stopped.string()};
        options.patience = 20s;
        e2e::Viewer viewer(options);
        std::ofstream{told};
        ASSERT_TRUE(testsupport::waitUntil([&] { return std::filesystem::exists(stopped); }, 10s));
        const auto start = std::chrono::steady_clock::now();
        try {
            c.await(viewer);
            ADD_FAILURE() << "the wait succeeded";
        } catch (const std::runtime_error& e) {
            const std::string said = e.what();
            EXPECT_NE(said.find("the viewer ended (signal 9 (SIGKILL, Killed), which the kernel's "
                                "OOM killer sends when memory runs out) while " +
                                std::string(c.awaited) + " was awaited; its errors:\n"),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("the last words"), std::string::npos) << said;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the wait ran its course";
    }
}

// What a process of a pid namespace of its own, which hands out its own numbers,
// found of a child that ended: as numbers come round again, the next number is
// set to the ended child's, a process that makes a group of its own is started
// (the viewer of another test, say), and the ended child's Child then goes.
enum class Stranger { Unharmed, GotTheNumber, Killed, CannotSetTheNumber, Other };

Stranger strangerAfterAnEndedChild() {
    std::optional<testsupport::Child> ended(std::in_place, std::vector<std::string>{"true"},
                                            testsupport::ChildOptions{});
    if (!ended->wait(10s)) {
        return Stranger::Other;
    }
    if (!(std::ofstream("/proc/sys/kernel/ns_last_pid") << ended->pid() - 1)) {
        return Stranger::CannotSetTheNumber;
    }
    testsupport::Child stranger({"sleep", "60"}, testsupport::ChildOptions{});
    const bool gotTheNumber = stranger.pid() == ended->pid();
    ended.reset();
    // A SIGKILL sent before it decides how it ends, whatever comes after.
    stranger.signal(SIGTERM);
    const std::optional<testsupport::ExitStatus> status = stranger.wait(10s);
    if (!status || status->exited) {
        return Stranger::Other;
    }
    if (status->code == SIGKILL) {
        return Stranger::Killed;
    }
    return gotTheNumber ? Stranger::GotTheNumber : Stranger::Unharmed;
}

// Host only: a check of the tests' own kit. A Child kills its child's process
// group when it goes, after the child may have ended: its number must be its own
// until then, or another test's viewer that got the number is killed.
TEST(EndedChild, KeepsItsNumberSoThatItsGroupKillReachesNoStranger) {
    const pid_t helper = fork();
    if (helper == 0) {
        // The pid namespace in a user namespace of its own, which any user may make.
        if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
            _exit(static_cast<int>(Stranger::Other));
        }
        const pid_t first = fork(); // the namespace's first process, which hands out numbers
        if (first == 0) {
            _exit(static_cast<int>(strangerAfterAnEndedChild()));
        }
        int raw = 0;
        waitpid(first, &raw, 0);
        _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : static_cast<int>(Stranger::Other));
    }
    ASSERT_GT(helper, 0);
    int raw = 0;
    ASSERT_EQ(waitpid(helper, &raw, 0), helper);
    ASSERT_TRUE(WIFEXITED(raw));
    const auto found = static_cast<Stranger>(WEXITSTATUS(raw));
    ASSERT_NE(found, Stranger::CannotSetTheNumber) << "cannot write ns_last_pid";
    ASSERT_NE(found, Stranger::Other) << "the children did not start or end as they should";
    EXPECT_NE(found, Stranger::Killed) << "the ended child's group kill killed a stranger";
    EXPECT_EQ(found, Stranger::Unharmed) << "a stranger got the number of a child not yet gone";
}

class Teardown : public testing::TestWithParam<e2e::Desktop> {};

TEST_P(Teardown, AViewerThatNeverEndsFailsTheWaitAndGoesWithItsServer) {
    std::vector<pid_t> started;
    {
        e2e::Viewer viewer(GetParam());
        started = viewer.processes();
        // Stopped: it neither reads its events nor draws nor writes its output.
        viewer.process().signal(SIGSTOP);
        viewer.key("Escape");
        EXPECT_NONFATAL_FAILURE(viewer.waitForExit(10s), "the viewer did not end within 10 s");
        // No credits; and where a pipe's output waits until the end, no report either.
        const std::string out = viewer.process().collectStdout();
        EXPECT_EQ(out.find("Auteur"), std::string::npos) << out;
        if (e2e::build().pipe == e2e::Pipe::Buffered) {
            EXPECT_EQ(out, ""); // its report is still in its buffer
        }
    }
    for (pid_t pid : started) {
        EXPECT_FALSE(alive(pid)) << pid;
    }
    EXPECT_EQ(children(), std::vector<pid_t>{});
}

// Host only: a check of the tests' own kit in a killed test process, which the
// abandoned viewer's program is; what it starts is the same on every build.
TEST_P(Teardown, KillingTheTestProcessLeavesNoServerNorViewerBehind) {
    // What the killed process leaves behind comes to this one, which can then
    // tell for certain when they end.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::vector<pid_t> started;
    std::string display;
    const auto socket = [&] { return "/tmp/.X11-unix/X" + display.substr(1); };
    std::optional<std::tuple<dev_t, ino_t, time_t, long>> serverSocket;
    {
        testsupport::Child abandoning({std::string(e2e::build().abandonedViewer),
                                       GetParam() == e2e::Desktop::Openbox ? "openbox" : "bare"},
                                      testsupport::ChildOptions{});
        testsupport::waitUntil(
            [&] {
                return abandoning.collectStdout().ends_with("ready\n") || !abandoning.running();
            },
            60s);
        std::istringstream report(abandoning.collectStdout());
        std::string word;
        report >> word >> display;
        for (pid_t pid = 0; report >> pid;) {
            started.push_back(pid);
        }
        ASSERT_EQ(started.size(), GetParam() == e2e::Desktop::Openbox ? 3U : 2U)
            << abandoning.collectStdout() << abandoning.collectStderr();
        for (pid_t pid : started) {
            ASSERT_TRUE(alive(pid)) << pid;
        }
        // The server's socket, while it is the server's: no other server on the
        // machine can listen on the display while this one holds its number.
        serverSocket = fileIdentity(socket());
        ASSERT_TRUE(serverSocket) << socket() << ", the server's socket, is not there";
        abandoning.signal(SIGKILL); // as CTest ends a test that ran out of time
        const auto status = abandoning.wait(10s);
        ASSERT_TRUE(status && !status->exited && status->code == SIGKILL);
    }
    for (pid_t pid : started) {
        if (!goneWithin(pid, 10s)) { // once gone, its number may be another's
            ADD_FAILURE() << pid << " still runs";
            ::kill(pid, SIGKILL); // the test fails, but leaves nothing behind either
        }
    }
    // Xvfb ended on SIGTERM and took its socket away: the one it had is gone. The
    // display's number is free again, and any server on the machine may take it
    // at once, whose socket then lies at the same path: a file of the same name
    // is no leftover, only the same file is. (With -displayfd Xvfb takes no lock
    // file, so /tmp/.X<N>-lock, if there is one, is another server's.) Xvfb
    // removes its socket before it ends, so no wait: it has ended.
    EXPECT_NE(fileIdentity(socket()), serverSocket)
        << socket() << ", the server's socket, left behind";
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

INSTANTIATE_TEST_SUITE_P(, Teardown, testing::ValuesIn(e2e::build().desktops), e2e::desktopName);

} // namespace
