// Forking, reaping and killing the children of a test. fork and exec rather than
// posix_spawn, for the steps in between: the signal on the parent's death and a
// process group of the child's own.
#include "process.h"

#include "wait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace testsupport {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

void readAvailable(int& fd, std::string& sink) {
    if (fd < 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            sink.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) { // the child closed its end
            close(fd);
            fd = -1;
        }
        return; // EAGAIN: nothing more for now
    }
}

ExitStatus decode(const siginfo_t& ended) {
    return {ended.si_code == CLD_EXITED, ended.si_status};
}

// The program's path as execvp would find it, looked up before forking: between
// fork and exec only async-signal-safe calls are allowed.
std::string executablePath(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            throw std::runtime_error("cannot start " + name + ": not found on PATH");
        }
        dirs.remove_prefix(colon + 1);
    }
}

std::vector<std::string> environmentFor(const ChildOptions& options) {
    std::vector<std::string> replaced = options.environment;
    if (options.display) {
        replaced.push_back("DISPLAY=" + *options.display);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const std::string& r) { return r.starts_with(name); })) {
            env.emplace_back(entry);
        }
    }
    env.insert(env.end(), replaced.begin(), replaced.end());
    return env;
}

void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

ChildOptions onDisplay(const std::string& display) {
    ChildOptions options;
    options.display = display;
    return options;
}

} // namespace

Child::Child(const std::vector<std::string>& argv, const std::string& display)
    : Child(argv, onDisplay(display)) {}

Child::Child(const std::vector<std::string>& argv, const ChildOptions& options) {
    // Everything the child needs is prepared here, before the fork.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentFor(options);
    const std::string path = executablePath(args.at(0));
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);
    const pid_t parent = getpid();

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int failure[2] = {-1, -1}; // the child reports a failed exec through it
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0 || pipe2(failure, O_CLOEXEC) != 0 ||
        (options.capture && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0))) {
        for (int* fd : {&devNull, &out[0], &out[1], &err[0], &err[1], &failure[0], &failure[1]}) {
            closeIfOpen(*fd);
        }
        throw std::runtime_error("cannot make the pipes for " + args[0]);
    }
    const int childOut = options.capture ? out[1] : devNull;
    const int childErr = options.capture ? err[1] : devNull;

    pid_ = fork();
    if (pid_ == 0) {
        // The kernel sends the signal when the forking thread ends; if the test
        // died before this line, nobody would, so end at once.
        prctl(PR_SET_PDEATHSIG, options.deathSignal);
        if (getppid() != parent) {
            _exit(127);
        }
        setpgid(0, 0);
        int passed = options.passFd;
        if (passed >= 0 && passed < 3) { // keep it out of the way of the standard streams
            passed = fcntl(passed, F_DUPFD_CLOEXEC, 10);
        }
        dup2(devNull, 0);
        dup2(childOut, 1);
        dup2(childErr, 2);
        if (passed == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (passed >= 0) {
            dup2(passed, 3);
        }
        execve(path.c_str(), argp.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = write(failure[1], &error, sizeof error);
        _exit(127);
    }
    const int forkError = errno;
    closeIfOpen(devNull);
    closeIfOpen(out[1]);
    closeIfOpen(err[1]);
    closeIfOpen(failure[1]);
    if (pid_ < 0) {
        for (int* fd : {&out[0], &err[0], &failure[0]}) {
            closeIfOpen(*fd);
        }
        throw std::runtime_error("cannot fork for " + args[0] + ": " + std::strerror(forkError));
    }
    setpgid(pid_, pid_); // also from here, so that the group exists before the constructor returns

    int execError = 0;
    ssize_t n = 0;
    do {
        n = read(failure[0], &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);
    closeIfOpen(failure[0]);
    if (n > 0) {
        waitpid(pid_, nullptr, 0);
        closeIfOpen(out[0]);
        closeIfOpen(err[0]);
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(execError));
    }
    stdoutFd_ = out[0];
    stderrFd_ = err[0];
    for (int fd : {stdoutFd_, stderrFd_}) {
        if (fd >= 0) {
            fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
}

Child::~Child() {
    // The whole group: whatever the child started in turn goes with it. Numbers
    // come round again, and a child reaped earlier could have left its number to
    // another test's process, as a group of its own: the child is reaped only
    // after this, so the number is still its own.
    ::kill(-pid_, SIGKILL);
    if (!status_) {
        wait(std::chrono::seconds(10)); // a killed process ends at once unless the kernel holds it
    }
    if (status_) {
        waitpid(pid_, nullptr, 0);
    }
    closeIfOpen(stdoutFd_);
    closeIfOpen(stderrFd_);
}

std::optional<ExitStatus> Child::stop(std::chrono::milliseconds grace) {
    if (running()) {
        sent_.emplace_back(SIGTERM, std::chrono::milliseconds(0));
        ::kill(pid_, SIGTERM);
        if (!wait(grace)) {
            sent_.emplace_back(SIGKILL, grace);
            ::kill(-pid_, SIGKILL);
            wait(std::chrono::seconds(10));
        }
    }
    return status_;
}

void Child::drain() {
    readAvailable(stdoutFd_, stdout_);
    readAvailable(stderrFd_, stderr_);
}

bool Child::running() {
    if (status_) {
        return false;
    }
    // Seen, but left unreaped until the Child goes (WNOWAIT).
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == pid_) {
        status_ = decode(ended);
        const auto sent = std::find_if(sent_.rbegin(), sent_.rend(), [&](const auto& signal) {
            return signal.first == status_->code;
        });
        if (!status_->exited && sent != sent_.rend()) { // the test's signal, not someone else's
            status_->sentByTestAfter = sent->second;
        }
        return false;
    }
    return true;
}

std::optional<ExitStatus> Child::wait(std::chrono::milliseconds timeout) {
    // Drained while waiting: a full pipe would keep the child from ending.
    const auto ended = [&] {
        drain();
        return !running();
    };
    waitUntil(ended, timeout, std::chrono::milliseconds(10));
    return status_;
}

void Child::signal(int signo) {
    if (!status_) { // an ended child has nothing left to receive it
        sent_.emplace_back(signo, std::chrono::milliseconds(0));
        ::kill(pid_, signo);
    }
}

std::string Child::collectStdout() {
    drain();
    return stdout_;
}

std::string Child::collectStderr() {
    drain();
    return stderr_;
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::string& display,
                         std::chrono::milliseconds timeout) {
    return runCommand(argv, onDisplay(display), timeout);
}

CommandResult runCommand(const std::vector<std::string>& argv, const ChildOptions& options,
                         std::chrono::milliseconds timeout) {
    Child child(argv, options);
    std::optional<ExitStatus> status = child.wait(timeout);
    if (!status) {
        // Its end is the test's doing, after the command's time rather than stop's grace.
        status = child.stop(std::chrono::milliseconds(0)).value_or(ExitStatus{false, SIGKILL});
        if (!status->exited) {
            status->sentByTestAfter = timeout;
        }
    }
    CommandResult result{*status, {}, {}};
    result.out = child.collectStdout();
    result.err = child.collectStderr();
    return result;
}

std::string endedBy(const ExitStatus& status) {
    if (status.exited) {
        return "exit status " + std::to_string(status.code);
    }
    const char* abbreviation = sigabbrev_np(status.code);
    const char* description = strsignal(status.code);
    std::string said = "signal " + std::to_string(status.code);
    if (abbreviation != nullptr) {
        said += std::string(" (SIG") + abbreviation +
                (description != nullptr ? std::string(", ") + description : "") + ")";
    }
    if (status.sentByTestAfter) {
        return said + ", sent by the test" +
               (status.sentByTestAfter->count() > 0
                    ? " once the process had run past its bound of " +
                          seconds(*status.sentByTestAfter)
                    : "");
    }
    if (status.code == SIGKILL) {
        // Not the test's, so most likely the kernel's on a crowded machine: the
        // first place to look.
        return said + ", which the kernel's OOM killer sends when memory runs out";
    }
    return said;
}

std::string shellOutput(const std::string& script) {
    const CommandResult result =
        runCommand({"bash", "-c", script}, ChildOptions{}, std::chrono::minutes(10));
    if (!result.status.exited || result.status.code != 0) {
        throw std::runtime_error(script + " failed: " + result.err);
    }
    return result.out;
}

CommandResult runScript(const std::string& script, const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout) {
    std::vector<std::string> argv{"bash", "-c", script, "bash"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, "", timeout);
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace testsupport
