// The runtime of a program the machine runs as it stands, or through an
// emulator in front of it on its command line: nothing beyond the program.
#include "runtime.h"

namespace e2e {

std::unique_ptr<Runtime> startNativeRuntime() {
    return std::make_unique<Runtime>();
}

} // namespace e2e
