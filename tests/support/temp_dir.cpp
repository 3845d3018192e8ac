// mkdtemp for a name nobody else can have taken, remove_all for the end.
#include "temp_dir.h"

#include <cstdlib> // mkdtemp
#include <stdexcept>
#include <system_error>

namespace testsupport {

TempDir::TempDir(const std::string& prefix, const std::filesystem::path& parent) {
    std::filesystem::create_directories(parent);
    std::string pattern = parent / (prefix + "-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    remove();
}

void TempDir::remove() {
    std::error_code ignored; // a destructor must not throw, and gone is gone
    std::filesystem::remove_all(path_, ignored);
}

} // namespace testsupport
