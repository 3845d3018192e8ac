// Starts the viewer on a private X server, under Openbox when the argument is
// "openbox", prints the processes started for it and then waits to be killed:
// the tests kill it with SIGKILL and look for what it left behind.
#include "viewer_process.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv) {
    try {
        const bool openbox = argc > 1 && std::string_view(argv[1]) == "openbox";
        e2e::Viewer viewer(openbox ? e2e::Desktop::Openbox : e2e::Desktop::Bare);
        std::printf("display %s\n", viewer.display().c_str());
        for (pid_t pid : viewer.processes()) {
            std::printf("%d\n", static_cast<int>(pid));
        }
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            pause();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
