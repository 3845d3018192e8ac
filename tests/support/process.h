// Child processes for the tests: the viewer, Xvfb and the X tools, started with
// their own environment and their output captured through pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ExitStatus {
    bool exited = false; // false: ended by a signal
    int code = 0;        // exit status, or the signal number
};

// A running child. Its standard output and error are pipes, read by collect().
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::string& display);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child(); // kills the child if it still runs

    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the end; nullopt if the child is still running after the timeout.
    std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
    void signal(int signo) const;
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
    void drain();
};

struct CommandResult {
    ExitStatus status;
    std::string out;
    std::string err;
};

// Runs a command to its end (killing it after the timeout) on the given display.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& display,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace testsupport
