// The invariants of a whole job, run in memory: what must hold for any
// bytes of "Input.txt". The fuzzer calls check_job on every input it
// makes; the test suite calls it on the seed corpus and on every input
// the fuzzer has ever found.
#ifndef WORDFILTER_FUZZ_JOB_CHECK_H
#define WORDFILTER_FUZZ_JOB_CHECK_H

#include <cstddef>
#include <string>

#include "filter/filter_state.h"

namespace wordfilter {

// check_job reads the job held in data[0, size) as "Input.txt", tests its
// words and writes its report to memory streams, as a run does, and checks
// every step. A refused job stops after reading, as a run does. It returns
// an empty string when every invariant holds, else the first that broke.
std::string check_job(const unsigned char* data, std::size_t size);

// check_loaded checks a state that read_job has just filled: word_count
// is at most MAX_WORDS and every text is NUL-terminated in its buffer.
std::string check_loaded(const FilterState& state);

// check_matches checks a state after test_words against words, the word
// table as it was read: match_count is between 0 and the number of words
// tested, and the accepted words are a subsequence of the words read.
std::string check_matches(const FilterState& state, const char (&words)[MAX_WORDS][WORD_SLOT_SIZE]);

// check_answers checks the accepted words of a state after test_words
// against answers that are simple to state on their own, for the patterns
// that have them; pattern is the pattern as read, before the split, and
// words the word table. A pattern without '*' accepts exactly the words
// of its length that match it byte for byte, '?' matching any byte. A
// pattern with one '*', P*S, accepts exactly the words that begin with a
// match of P and end with a match of S; the two may overlap. Patterns with
// more than one '*' are not checked here.
std::string check_answers(const char* pattern, const char (&words)[MAX_WORDS][WORD_SLOT_SIZE],
                          const FilterState& state);

// check_report checks the bytes write_report gave to the file and to the
// console: the count line and exactly match_count lines, the accepted
// words in order, each ending CR LF; the console holds the same bytes and
// then the completion message.
std::string check_report(const FilterState& state, const std::string& file,
                         const std::string& console);

}  // namespace wordfilter

#endif
