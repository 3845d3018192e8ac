// Child processes for the tests: the viewer, Xvfb, a window manager and the X
// tools, started with their own environment and their output captured through
// pipes. However a child behaves, it does not outlive its test: it is killed
// with its whole process group when its Child goes, and the kernel signals it
// when the test process itself dies (even by SIGKILL, when no destructor runs).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ExitStatus {
    bool exited = false; // false: ended by a signal
    int code = 0;        // exit status, or the signal number
    // Set where the signal was the test's own: the bound of the test's after which
    // it was sent (a command's time, a stop's grace), or zero where it was sent
    // without one. Otherwise the signal came from elsewhere.
    std::optional<std::chrono::milliseconds> sentByTestAfter;

    ExitStatus() = default;
    ExitStatus(bool exitedNormally, int codeOrSignal)
        : exited(exitedNormally), code(codeOrSignal) {}
};

// How a process ended, as a failure names it: "exit status 1", "signal 11
// (SIGSEGV, Segmentation fault)". A SIGKILL the test did not send is said to be
// what the kernel's OOM killer sends, the usual sender on a crowded machine; one
// the test sent says so, with its bound.
std::string endedBy(const ExitStatus& status);

// The same end, whoever sent its signal; and an end printed as endedBy says it,
// so that a check that a tool succeeded, EXPECT_EQ(run.status, SUCCEEDED), names
// the signal of a tool that a signal ended.
inline bool operator==(const ExitStatus& a, const ExitStatus& b) {
    return a.exited == b.exited && a.code == b.code;
}
inline std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
    return out << endedBy(status);
}
inline const ExitStatus SUCCEEDED{true, 0};

struct ChildOptions {
    // DISPLAY for the child; without one it keeps the test's own environment's.
    std::optional<std::string> display;
    // NAME=VALUE entries that replace or add to the test's environment.
    std::vector<std::string> environment;
    // Standard output and error into pipes for collectStdout/collectStderr; when
    // false they go to /dev/null, for a long-lived child nobody reads.
    bool capture = true;
    // A descriptor handed on to the child as its descriptor 3, or -1.
    int passFd = -1;
    // What the child receives when the thread that started it ends (the test
    // process dies): SIGKILL, or SIGTERM for a server that should tidy up first.
    int deathSignal = SIGKILL;
};

// A running child, in a process group of its own. Start children from the test's
// main thread: the kernel ties the signal on the parent's death to the thread
// that forked. A child that ended stays unreaped until its Child goes, so that
// its number, and its group's, is no other process's until then.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::string& display);
    Child(const std::vector<std::string>& argv, const ChildOptions& options);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child(); // kills the child and its process group if it still runs

    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the end; nullopt if the child is still running after the timeout.
    std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
    void signal(int signo); // to the child alone; an end by it is the test's own
    // SIGTERM, and SIGKILL to its process group if it has not ended after the
    // grace period; nullopt if even that did not end it within a few seconds.
    // An end by either signal is the test's own (ExitStatus::sentByTestAfter).
    std::optional<ExitStatus> stop(std::chrono::milliseconds grace);
    // Everything the child wrote so far; call after it ended for the whole text.
    std::string collectStdout();
    std::string collectStderr();

  private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int stderrFd_ = -1;
    std::string stdout_;
    std::string stderr_;
    std::optional<ExitStatus> status_;
    // The signals the test sent, each with the bound it was sent after, the last last.
    std::vector<std::pair<int, std::chrono::milliseconds>> sent_;
    void drain();
};

struct CommandResult {
    ExitStatus status;
    std::string out;
    std::string err;
};

// Runs a command to its end (killing it after the timeout, which its status then
// names as the test's own signal) on the given display, or as the options start it.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& display,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));
CommandResult runCommand(const std::vector<std::string>& argv, const ChildOptions& options,
                         std::chrono::milliseconds timeout);

// A bash script's standard output; a script that fails throws, with its errors.
std::string shellOutput(const std::string& script);

// A bash script run to its end with the arguments $1..., as runCommand runs it.
CommandResult runScript(const std::string& script, const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The text in single quotes, for a shell script: a path, say.
std::string shellQuoted(const std::string& text);

} // namespace testsupport
