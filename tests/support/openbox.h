// Openbox managing a test's private X server, the way a desktop would: windows
// in decorated frames, click to focus, new windows focused.
#pragma once

#include "process.h"
#include "temp_dir.h"

#include <memory>
#include <string>

namespace testsupport {

class Openbox {
  public:
    // Returns once Openbox manages the screen; throws if it does not in time.
    explicit Openbox(const std::string& display);
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;
    ~Openbox();

    pid_t pid() const { return process_->pid(); }

  private:
    TempDir home_; // its own HOME and configuration, removed once it runs
    std::unique_ptr<Child> process_;
};

} // namespace testsupport
