// Models of the wildcard matcher's answer, to check the real matcher
// against: a plain restatement of its two passes, and, for patterns with
// at most one '*', the answer stated without the passes at all.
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
// two passes: the bytes after the last '*' against the word's end, right
// to left, then the rest from the word's start with one '*' to fall back
// to, the word resuming one past the byte that failed.
bool two_passes_accept(const std::string& pattern, const std::string& word);

}  // namespace wordfilter

#endif
