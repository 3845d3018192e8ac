// Waiting for a condition under a deadline: the one way the tests wait, so that
// a slow machine only makes a wait longer and a fault always ends it.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

// Checks the condition until it holds or the time is up, resting a little
// between checks; says whether it held. The condition is checked once more
// after the deadline, so that a check that itself took long still counts.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}

// A bound as a failure names it: "20 s".
inline std::string seconds(std::chrono::milliseconds duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count()) +
           " s";
}

} // namespace testsupport
