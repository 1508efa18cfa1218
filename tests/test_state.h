// Helpers that build a FilterState for a test.
#ifndef WORDFILTER_TESTS_TEST_STATE_H
#define WORDFILTER_TESTS_TEST_STATE_H

#include <cstddef>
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

// A FilterState right after bytes of the test's choice, which a read
// before the start of pattern would see. The program keeps its state in
// zeroed static storage, so a test that places its state after zero bytes
// sees what such a read would see in the program, and one that places it
// after other bytes shows whether an answer depends on them.
struct PlacedState {
    unsigned char before[alignof(FilterState)];
    FilterState state;
};
static_assert(offsetof(PlacedState, state) == sizeof(PlacedState::before),
              "the state follows the chosen bytes directly");

}  // namespace wordfilter

#endif
