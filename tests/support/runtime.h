// What runs a build's program besides the program itself, around each viewer
// the suite starts: nothing for a program of the host's or one that an emulator
// runs, more for one that needs a whole foreign platform around it. The build's
// row in the table of builds names the function that starts its runtime
// (Build::startRuntime); the driver (viewer_process.h) asks the runtime at each
// of the points below and knows nothing else of it.
#pragma once

#include "process.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// The runtime of the host's own programs and of emulated ones: nothing to add.
class Runtime {
  public:
    Runtime() = default;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    virtual ~Runtime() = default; // after the viewer and its X server have ended

    // NAME=VALUE entries for the viewer's environment, after the build's own.
    virtual std::vector<std::string> environment() const { return {}; }
    // The viewer's window has shown: whatever has to watch the running viewer
    // starts now, within the patience given, or throws.
    virtual void viewerShown(std::chrono::milliseconds /*patience*/) {}
    // The viewer has just opened a menu window, by its id, on the display: what
    // must happen before the pointer comes.
    virtual void menuOpened(const std::string& /*display*/, const std::string& /*menu*/) const {}
    // How the viewer ended as its platform reports it, from how its process
    // ended (a failure of the test where the platform reports nothing).
    virtual testsupport::ExitStatus ended(const testsupport::ExitStatus& process,
                                          std::chrono::milliseconds /*patience*/) {
        return process;
    }
    // The processes it started for this viewer, still running or not.
    virtual std::vector<pid_t> processes() const { return {}; }
};

// The runtime of the host's programs and of emulated ones, ready for one viewer:
// the rows that name no runtime of their own start this one.
std::unique_ptr<Runtime> startNativeRuntime();

} // namespace e2e
