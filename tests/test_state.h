// Helpers that build a FilterState for a test.
#ifndef WORDFILTER_TESTS_TEST_STATE_H
#define WORDFILTER_TESTS_TEST_STATE_H

#include <cstring>
#include <string>
#include <vector>

#include "filter/filter_state.h"

namespace wordfilter {

// Loads pattern and words into state as a read job would.
inline void load_job(FilterState& state, const std::string& pattern,
                     const std::vector<std::string>& words) {
    state = FilterState{};
    std::memcpy(state.pattern, pattern.data(), pattern.size());
    state.pattern_end = static_cast<std::int32_t>(std::strlen(state.pattern)) - 1;
    for (const std::string& word : words) {
        std::memcpy(state.words[state.word_count], word.data(), word.size());
        ++state.word_count;
    }
}

}  // namespace wordfilter

#endif
