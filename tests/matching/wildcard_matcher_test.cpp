#include "matching/wildcard_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "matcher_model.h"
#include "test_state.h"

namespace wordfilter {
namespace {

struct MatchCase {
    const char* pattern;
    std::string word;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
    return out << "pattern '" << c.pattern << "' word '" << c.word << "' expect "
               << (c.accepted ? "accept" : "reject");
}

// Runs the whole decision as a job does: split once, then both passes.
bool accepts(FilterState& state, const char* pattern, const std::string& word) {
    load_job(state, pattern, {word});
    test_words(state);
    return state.match_count == 1;
}

class MatcherTable : public ::testing::TestWithParam<MatchCase> {};

// Each row is decided on a state of its own on the stack (where the
// sanitizer build catches a read outside it), and on a state placed right
// after bytes that a read before the pattern would see: zero bytes, as
// around the program's state, and bytes the matcher gives a meaning to.
// The answer must not depend on them.
TEST_P(MatcherTable, DecidesLikeTheTwoPassProcedure) {
    const MatchCase& c = GetParam();
    FilterState state;
    EXPECT_EQ(accepts(state, c.pattern, c.word), c.accepted) << c;
    static PlacedState placed;
    for (const int stray : {0x00, int{'*'}, int{'?'}, int{'a'}, 0xFF}) {
        std::memset(placed.before, stray, sizeof placed.before);
        EXPECT_EQ(accepts(placed.state, c.pattern, c.word), c.accepted)
            << c << ", after bytes " << stray;
    }
}

// The models that check the matcher in the fuzzer (matcher_model.h) must
// give every row's answer too: a rule they misread as the matcher does
// would otherwise pass the fuzzer unseen.
TEST_P(MatcherTable, TheModelsDecideAlike) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(two_passes_accept(c.pattern, c.word), c.accepted) << c << ", by the two passes";
    const std::string pattern = c.pattern;
    if (std::count(pattern.begin(), pattern.end(), '*') <= 1) {
        EXPECT_EQ(simply_accepts(pattern, c.word), c.accepted) << c << ", stated simply";
    }
}

const MatchCase kCases[] = {
    {"a*c", "abc", true},
    {"a*c", "ac", true},
    {"a*c", "abbc", true},
    {"a*c", "cab", false},
    {"a*c", "a", false},
    {"a*c", "xyz", false},
    // The passes may share bytes.
    {"ab*ba", "aba", true},
    {"ab*ba", "abba", true},
    {"ab*ba", "abxba", true},
    {"ab*ba", "ab", false},
    {"ab*ba", "ba", false},
    {"a*a", "a", true},
    {"a*a", "aa", true},
    {"a*a", "aba", true},
    {"a*a", "b", false},
    {"a*a", "ab", false},
    // The fall-back resumes one past the failed byte.
    {"*ab*", "ab", true},
    {"*ab*", "xab", true},
    {"*ab*", "abab", true},
    {"*ab*", "aab", false},
    {"*ab*", "aabb", false},
    {"*ab*", "b", false},
    // A fall-back that goes on to accept: 'b' fails at 'c', the word
    // resumes at the second 'a' and '*' is taken again.
    {"*ab*", "acab", true},
    {"a*aa*a", "aabbaa", true},
    // The fall-back takes the '*' again, so a literal after '*?' is still
    // searched for: 'b' fails at the first 'x', and after the fall-back
    // '?' takes the second 'x' and 'a' is found two bytes on.
    {"*?ab*", "xaxxxab", true},
    {"*abc*", "abcx", true},
    {"*abc*", "xabcab", true},
    {"*abc*", "ababc", false},
    {"*abc*", "aabc", false},
    {"*abc*", "ab", false},
    {"a*b*c", "abc", true},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "acbc", true},
    {"a*b*c", "abcc", true},
    {"a*b*c", "aabbcc", true},
    {"a*b*c", "ac", false},
    {"a*b*c", "acb", false},
    {"*x?z", "xyz", true},
    {"*x?z", "axyz", true},
    {"*x?z", "xz", false},
    {"*x?z", "xyyz", false},
    {"h*llo", "hello", true},
    {"h*llo", "hallo", true},
    {"h*llo", "hllo", true},
    {"h*llo", "hellol", false},
    {"*???", "abc", true},
    {"*???", "ab", false},
    {"*???", "a", false},
    {"*???", "", false},
    {"?*", "a", true},
    {"?*", "abc", true},
    {"?*", "", false},
    {"*?", "a", true},
    {"*?", "abc", true},
    {"*?", "", false},
    {"*", "", true},
    {"*", "anything", true},
    {"**", "", true},
    {"**", "x", true},
    // A literal after '*?' is searched for.
    {"*?b*", "aab", true},
    {"*?b*", "b", false},
    // Case and bytes.
    {"A*", "abc", false},
    {"a*", "Abc", false},
    {"\xB0\xA1*", "\xB0\xA1\xB3\xAA", true},
    {"??", "\xB0\xA1", true},
    {"?", "\xB0\xA1", false},
    {"*\xB3\xAA", "\xB0\xA1\xB3\xAA", true},
    {"*\xB3", "\xB0\xA1\xB3\xAA", false},
    // No '*': anchored at both ends.
    {"a?c", "abc", true},
    {"a?c", "axc", true},
    {"a?c", "ac", false},
    {"a?c", "abcc", false},
    {"a?c", "xbc", false},
    // A word of the pattern's length that differs in its last or its
    // first byte; there is no '*' to fall back to.
    {"abc", "abd", false},
    {"abc", "xbc", false},
    {"ab", "ax", false},
    {"a?c", "abd", false},
    {"a", "b", false},
    {"abc", "abc", true},
    {"abc", "abcd", false},
    {"abc", "ab", false},
    {"", "", true},
    {"", "a", false},
    {"?", "", false},
    // A suffix longer than the word.
    {"*abcdef", "def", false},
    {"x*abcdef", "xabcdef", true},
    // Words of the full 29 bytes.
    {"*z", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaz", true},
    {"a*", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaz", true},
    {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"?????????????????????????????", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},
    {"??????????????????????????????", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
};

INSTANTIATE_TEST_SUITE_P(PartTable, MatcherTable, ::testing::ValuesIn(kCases));

TEST(SplitPattern, MovesTheTailAfterTheLastStarReversed) {
    struct Row {
        const char* pattern;
        const char* prefix;
        const char* suffix;
        std::int32_t pattern_end;
    };
    const Row rows[] = {
        {"a*b?c", "a*", "c?b", 1}, {"ab*", "ab*", "", 2},
        {"*", "*", "", 0},         {"a*b*cd", "a*b*", "dc", 3},
        {"abc", "abc", "", 2},  // no '*': left whole
        {"", "", "", -1},
    };
    for (const Row& row : rows) {
        FilterState state;
        load_job(state, row.pattern, {});
        split_pattern(state);
        EXPECT_STREQ(state.pattern, row.prefix) << row.pattern;
        EXPECT_STREQ(state.suffix, row.suffix) << row.pattern;
        EXPECT_EQ(state.pattern_end, row.pattern_end) << row.pattern;
    }
}

// The longest pattern is 31 bytes, so the longest tail is the 30 bytes
// after a leading '*'.
TEST(SplitPattern, KeepsTheLongestTailOfThirtyBytesWithinTheSuffix) {
    FilterState state;
    const std::string tail = "abcdefghijklmnopqrstuvwxyz0123";
    ASSERT_EQ(tail.size(), 30U);
    load_job(state, "*" + tail, {});
    split_pattern(state);
    EXPECT_STREQ(state.pattern, "*");
    EXPECT_EQ(std::string(state.suffix), std::string(tail.rbegin(), tail.rend()));
    EXPECT_EQ(state.suffix_pos, 30);
    EXPECT_EQ(state.pattern_end, 0);
}

}  // namespace
}  // namespace wordfilter
