// The wildcard matcher: which words a pattern accepts.
//
// A pattern is a byte string with two wildcards: '*' stands for any run of
// bytes, the empty run included, and '?' for exactly one byte. Every other
// byte stands for itself, compared byte for byte and case-sensitively;
// there is no escape. Bytes of 0x80 and above are ordinary bytes, so a
// two-byte character needs two '?'.
//
// A word is accepted in two independent passes. split_pattern cuts the
// bytes after the pattern's last '*' off into a suffix, once per job;
// check_suffix compares that suffix with the end of the word, right to
// left; match_prefix then runs the rest of the pattern over the word from
// its start, left to right, with a single '*' to fall back to. The answer
// differs from general wildcard matching in two ways, both on purpose:
//
//   - A failed literal after '*' resumes the word one byte past the byte
//     that failed, not one past where the partial match began, so '*ab*'
//     rejects "aab" and '*abc*' rejects "ababc".
//   - The two passes may use the same bytes: 'ab*ba' accepts "aba" and
//     'a*a' accepts "a".
//
// A pattern without any '*' (the empty pattern included) is anchored at
// both ends: 'a?c' accepts exactly the three-byte words from 'a' to 'c',
// and the empty pattern accepts only the empty word.
#ifndef WORDFILTER_MATCHING_WILDCARD_MATCHER_H
#define WORDFILTER_MATCHING_WILDCARD_MATCHER_H

#include <cstdint>

#include "filter/filter_state.h"

namespace wordfilter {

// split_pattern moves the bytes after the last '*' of state.pattern into
// state.suffix, last byte first, and leaves state.pattern_end at that '*'.
// It expects pattern_end to index the pattern's last byte, suffix to be
// zero and suffix_pos to be 0; call it once per job, before any word.
void split_pattern(FilterState& state);

// check_suffix reports whether words[i] ends with state.suffix. It expects
// suffix_pos to be 0 and word_end to be the word's length minus 1, and
// moves both; the prefix pass does not use where they stop.
bool check_suffix(FilterState& state, std::int32_t i);

// match_prefix reports whether state.pattern, as split_pattern left it,
// accepts words[i] from its first byte. It starts afresh on every call.
bool match_prefix(const FilterState& state, std::int32_t i);

}  // namespace wordfilter

#endif
