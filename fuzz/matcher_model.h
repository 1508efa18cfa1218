// Models of the wildcard matcher's answer, to check the real matcher
// against. two_passes_accept is a second writing of the matcher's
// procedure from the rule as wildcard_matcher.h states it, not from
// wildcard_matcher.cpp: it takes the pattern a piece between stars at a
// time where the matcher walks it a byte at a time. For a pattern with
// two or more '*' it is the only model, and it agrees with the matcher by
// construction, so it catches a slip in either writing, not a rule that
// both misread; that is caught by the table of accepted and rejected
// words in tests/matching/wildcard_matcher_test.cpp, which runs through
// the matcher and both models. For patterns with at most one '*',
// simply_accepts states the answer without the passes at all.
#ifndef WORDFILTER_FUZZ_MATCHER_MODEL_H
#define WORDFILTER_FUZZ_MATCHER_MODEL_H

#include <string>

namespace wordfilter {

// simply_accepts says whether pattern, holding at most one '*', accepts
// word: without '*', exactly the words of its length that match it byte
// for byte, '?' matching any byte; P*S, exactly the words that begin
// with a match of P and end with a match of S, the two possibly
// overlapping.
bool simply_accepts(const std::string& pattern, const std::string& word);

// two_passes_accept says whether pattern accepts word by the matcher's
// two passes: the bytes after the last '*' against the word's end, then
// the rest from the word's start, the piece after each '*' searched for
// and, where it fails, searched for again from one past the byte that
// failed.
bool two_passes_accept(const std::string& pattern, const std::string& word);

}  // namespace wordfilter

#endif
