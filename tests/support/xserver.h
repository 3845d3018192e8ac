// A private X server for one test: Xvfb on a free display that it picks itself,
// stopped again when the test ends, or told to end when the test process dies.
#pragma once

#include "process.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class XServer {
  public:
    // Options of the test's own are added to the usual ones, such as +iglx.
    explicit XServer(const std::vector<std::string>& options = {}); // throws if it does not come up
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    const std::string& display() const { return display_; } // for example ":3"
    pid_t pid() const { return process_->pid(); }

  private:
    std::unique_ptr<Child> process_;
    std::string display_;
};

} // namespace testsupport
