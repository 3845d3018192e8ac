// Starting Xvfb with -displayfd, which makes it choose a free display and tell us.
#include "xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

XServer::XServer(const std::vector<std::string>& options) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Xvfb tidies up its socket on SIGTERM, so that is what it gets should the
    // test die before it has stopped the server itself.
    ChildOptions child;
    child.capture = false;
    child.passFd = fds[1];
    child.deathSignal = SIGTERM;
    try {
        // The screen and listening of every private Xvfb of the project's
        // (tests/support/xvfb-arguments), and no reset when a client goes.
        std::vector<std::string> argv{"Xvfb", "-displayfd", "3"};
        std::istringstream screen(XVFB_ARGUMENTS);
        for (std::string argument; screen >> argument;) {
            argv.push_back(argument);
        }
        argv.push_back("-noreset");
        argv.insert(argv.end(), options.begin(), options.end());
        process_ = std::make_unique<Child>(argv, child);
    } catch (const std::exception& e) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error(std::string(e.what()) + ": is Xvfb installed?");
    }
    close(fds[1]);

    std::string number;
    bool closed = false; // Xvfb's end closes its descriptor
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            closed = true;
            break;
        }
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        // A closed descriptor means it is ending, if it has not ended yet.
        const std::optional<ExitStatus> ended =
            process_->wait(closed ? std::chrono::seconds(10) : std::chrono::seconds(0));
        throw std::runtime_error(ended ? "Xvfb ended (" + endedBy(*ended) +
                                             ") before it reported a display"
                                       : "Xvfb did not report a display within 20 s");
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
    process_->stop(std::chrono::seconds(5));
}

} // namespace testsupport
