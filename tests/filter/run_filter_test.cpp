/*
 * Tests test_words, which checks each of the first word_count slots of a FilterState against its
 * pattern and copies each accepted word into matches, in input order, counting them in
 * match_count. States are filled by load_job, and matches_of turns the recorded matches back into
 * strings for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filter/filter_state.h"
#include "test_state.h"

namespace wordfilter {
namespace {

std::vector<std::string> matches_of(const FilterState& state) {
    std::vector<std::string> found;
    found.reserve(static_cast<std::size_t>(state.match_count));
    for (std::int32_t i = 0; i < state.match_count; ++i) {
        found.emplace_back(state.matches[i]);
    }
    return found;
}

TEST(TestWords, RecordsAcceptedWordsInInputOrderDuplicatesIncluded) {
    FilterState state;
    // Under "a*c", "xyz" and "cab" are rejected, while each "abc" and "ac" is recorded again
    // wherever it occurs.
    load_job(state, "a*c", {"abc", "xyz", "ac", "abc", "cab", "ac"});
    test_words(state);
    EXPECT_EQ(matches_of(state), (std::vector<std::string>{"abc", "ac", "abc", "ac"}));
}

TEST(TestWords, CountOfZeroOrBelowTestsNothing) {
    for (const std::int32_t count : {0, -1, -1000000000}) {
        FilterState state;
        load_job(state, "*", {"a", "b"});
        // Set after load_job, so only test_words' handling of the count is tested; even a large
        // negative count leaves match_count at 0.
        state.word_count = count;
        test_words(state);
        EXPECT_EQ(state.match_count, 0) << count;
    }
}

TEST(TestWords, EmptySlotsTakePartAsEmptyWords) {
    FilterState state;
    load_job(state, "*", {"a"});
    // Slots 1 and 2 hold no word after load_job, so they are tested as empty words, which "*"
    // accepts.
    state.word_count = 3;
    test_words(state);
    EXPECT_EQ(matches_of(state), (std::vector<std::string>{"a", "", ""}));
}

TEST(TestWords, FullTableOfLongestWords) {
    FilterState state;
    load_job(state, "*?", {});
    for (int i = 0; i < MAX_WORDS; ++i) {
        std::string word(WORD_SLOT_SIZE - 1, static_cast<char>('a' + i % 26));
        // std::copy writes no terminator, so each word relies on the slot's last byte that
        // load_job left zero. "*?" needs at least one byte, so every word is accepted.
        std::copy(word.begin(), word.end(), state.words[i]);
    }
    state.word_count = MAX_WORDS;
    test_words(state);
    EXPECT_EQ(state.match_count, MAX_WORDS);
    // Slot 99 holds 'a' + 99 % 26, that is 'a' + 21 = 'v', repeated 29 times.
    EXPECT_EQ(std::string(state.matches[99]), std::string(29, 'a' + 99 % 26));
}

}  // namespace
}  // namespace wordfilter
