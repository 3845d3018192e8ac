// Spawning and reaping the children of a test.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

std::vector<std::string> environmentWithDisplay(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).starts_with("DISPLAY=")) {
            continue;
        }
        env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    return env;
}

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

ExitStatus decode(int raw) {
    if (WIFEXITED(raw)) {
        return {true, WEXITSTATUS(raw)};
    }
    return {false, WTERMSIG(raw)};
}

} // namespace

Child::Child(const std::vector<std::string>& argv, const std::string& display) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWithDisplay(display);
    const int rc = posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, pointers(args).data(),
                                pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + args[0]);
    }
    stdoutFd_ = out[0];
    stderrFd_ = err[0];
    fcntl(stdoutFd_, F_SETFL, O_NONBLOCK);
    fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
    if (running()) {
        ::kill(pid_, SIGKILL);
        int raw = 0;
        waitpid(pid_, &raw, 0);
    }
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
    }
    if (stderrFd_ >= 0) {
        close(stderrFd_);
    }
}

void Child::drain() {
    readAvailable(stdoutFd_, stdout_);
    readAvailable(stderrFd_, stderr_);
}

bool Child::running() {
    if (status_) {
        return false;
    }
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = decode(raw);
        return false;
    }
    return true;
}

std::optional<ExitStatus> Child::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        drain(); // a full pipe would keep the child from ending
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void Child::signal(int signo) const {
    ::kill(pid_, signo);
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
    Child child(argv, display);
    std::optional<ExitStatus> status = child.wait(timeout);
    if (!status) {
        child.signal(SIGKILL);
        status = child.wait(std::chrono::seconds(5));
    }
    CommandResult result{status.value_or(ExitStatus{false, SIGKILL}), {}, {}};
    result.out = child.collectStdout();
    result.err = child.collectStderr();
    return result;
}

} // namespace testsupport
