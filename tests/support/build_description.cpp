// The description of the build this test program drives, as CMake names it for
// the program: one row of the table of builds (tests/CMakeLists.txt).
#include "build.h"

namespace e2e {

const char* const BUILD_DESCRIPTION = QUELVANE_E2E_BUILD_DESCRIPTION;

} // namespace e2e
