// A library to preload into a program run under Wine that maps a page of the
// host's own where every Windows program finds its shared user data, as the
// kernel now and then puts the loader's heap there: it places the program break
// of a program linked at a fixed address anywhere in the gigabyte above it, and
// Wine's loader lies just below that page. It maps the page only if nothing
// holds it yet, in whatever process it is loaded into.
#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t SHARED_USER_DATA = 0x7ffe0000; // where Windows keeps it
constexpr std::size_t PAGE = 4096;

__attribute__((constructor)) void takeTheSharedDataPage() {
    // Where the page is taken already, by Wine's reservation, it fails and
    // changes nothing.
    mmap(reinterpret_cast<void*>(SHARED_USER_DATA), PAGE, PROT_NONE,
         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
}

} // namespace
