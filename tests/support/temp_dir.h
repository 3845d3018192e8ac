// A directory of a test's own under the system's temporary directory (TMPDIR)
// or a folder the test names, removed with everything in it when it goes.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
  public:
    // The name begins with the prefix, for example "quelvane-openbox"; made in
    // the parent given, one on the same file system as files to be linked, say.
    explicit TempDir(const std::string& prefix,
                     const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    // Removes the directory now, before the object goes.
    void remove();

  private:
    std::filesystem::path path_;
};

} // namespace testsupport
