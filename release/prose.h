// How the release's texts put the program's facts into words, for the checks
// that hold the metadata, the manual and the Windows program's texts to them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

namespace release {

// A count as a sentence says it: "the nine shapes".
inline std::string countWords(std::size_t count) {
    constexpr const char* WORDS[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                     "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    if (count >= std::size(WORDS)) {
        ADD_FAILURE() << "a count of " << count << " has no words here";
        return "";
    }
    return WORDS[count];
}

} // namespace release
