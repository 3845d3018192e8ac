// A Wine prefix of one viewer's own, made from a booted template: Wine keeps its
// registry and services per prefix, and viewers running side by side must not
// share them.
#pragma once

#include "temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace wine {

class WinePrefix {
  public:
    // Beside the template, on the same file system, so that its files can be linked.
    explicit WinePrefix(const std::filesystem::path& templateDir);
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;
    ~WinePrefix(); // ends the prefix's Wine processes and waits until they have

    std::filesystem::path path() const { return dir_.path() / "prefix"; }
    std::string environment() const { return "WINEPREFIX=" + path().string(); }

  private:
    testsupport::TempDir dir_;
};

} // namespace wine
