// A library to preload into a program run under Wine that makes its exit slow,
// as the busiest machine may: while the C library's exit runs the destructors,
// it sleeps SLOW_EXIT_MS milliseconds in the process named SLOW_EXIT_PROGRAM
// (its name in /proc, such as quelvane.exe), and in nothing else that inherits
// it, Wine's server and services among them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

__attribute__((destructor)) void slowExit() {
    const char* program = std::getenv("SLOW_EXIT_PROGRAM");
    const char* milliseconds = std::getenv("SLOW_EXIT_MS");
    if (program == nullptr || milliseconds == nullptr) {
        return;
    }
    char name[64] = "";
    std::FILE* comm = std::fopen("/proc/self/comm", "r");
    if (comm == nullptr) {
        return;
    }
    const bool named = std::fgets(name, sizeof name, comm) != nullptr;
    std::fclose(comm);
    name[std::strcspn(name, "\n")] = '\0';
    if (!named || std::strcmp(name, program) != 0) {
        return;
    }
    const long ms = std::atol(milliseconds);
    timespec rest{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

} // namespace
