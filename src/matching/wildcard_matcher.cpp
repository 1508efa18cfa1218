#include "matching/wildcard_matcher.h"

#include <cstring>

namespace wordfilter {

void split_pattern(FilterState& state) {
    // Without a '*' the walk below would have nowhere to stop: such a
    // pattern is left whole, anchored at both ends by match_prefix.
    if (state.pattern_end < 0 || std::strchr(state.pattern, '*') == nullptr) {
        return;
    }
    std::int32_t p = state.pattern_end;
    while (state.pattern[p] != '*') {
        state.suffix[state.suffix_pos] = state.pattern[p];
        ++state.suffix_pos;
        state.pattern[p] = '\0';
        --p;
    }
    state.pattern_end = p;
}

bool check_suffix(FilterState& state, std::int32_t i) {
    const char* word = state.words[i];
    while (state.suffix[state.suffix_pos] != '\0') {
        const char c = state.suffix[state.suffix_pos];
        if (state.word_end < 0) {
            return false;
        }
        if (c != '?' && word[state.word_end] != c) {
            return false;
        }
        ++state.suffix_pos;
        --state.word_end;
    }
    return true;
}

bool match_prefix(const FilterState& state, std::int32_t i) {
    const char* pattern = state.pattern;
    const char* word = state.words[i];
    std::int32_t pat_pos = 0;
    std::int32_t word_pos = 0;
    std::int32_t star_pos = -1;
    bool after_star = false;

    for (;;) {
        const char c = pattern[pat_pos];
        if (c == '*') {
            star_pos = pat_pos;
            ++pat_pos;
            after_star = true;
        } else if (c == '?') {
            if (word[word_pos] == '\0') {
                return false;
            }
            ++word_pos;
            ++pat_pos;
        } else if (c == '\0') {
            return after_star || word[word_pos] == '\0';
        } else if (after_star) {
            // Look for the literal that follows the '*'.
            while (word[word_pos] != '\0' && word[word_pos] != c) {
                ++word_pos;
            }
            if (word[word_pos] == '\0') {
                return false;
            }
            ++word_pos;
            ++pat_pos;
            after_star = false;
        } else if (word[word_pos] == c) {
            ++word_pos;
            ++pat_pos;
        } else if (word[word_pos] == '\0' || star_pos == -1) {
            return false;
        } else {
            // Fall back to the last '*', one byte past the byte that
            // failed. Every fall-back moves word_pos on, so this ends.
            ++word_pos;
            pat_pos = star_pos;
        }
    }
}

}  // namespace wordfilter
