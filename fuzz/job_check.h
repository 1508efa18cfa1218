// The invariants of a whole job: what must hold for any bytes of
// "Input.txt". The job is run in memory, its reading compared with the
// model of the reader, and read once more through the file path, a read
// at a time. The fuzzer calls check_job on every input it makes; the test
// suite calls it on the seed corpus and on every input kept in
// tests/fuzz/regressions.
#ifndef WORDFILTER_FUZZ_JOB_CHECK_H
#define WORDFILTER_FUZZ_JOB_CHECK_H

#include <cstddef>
#include <string>

#include "file_read_check.h"
#include "files/job_files.h"
#include "filter/filter_state.h"

namespace wordfilter {

// check_job reads the job held in data[0, size) as "Input.txt", tests its
// words and writes its report to memory streams, as a run does, and checks
// every step. A refused job stops after reading, as a run does. It then
// reads the job again through the file path, cut as plan_from(data, size)
// says, which must give the same; taken, when given, receives what that
// read took. It returns an empty string when every invariant holds, else
// the first that broke.
std::string check_job(const unsigned char* data, std::size_t size, FileReads* taken = nullptr);

// check_read compares what read_job gave for the job held in
// data[0, size), result and state, with the model of the reader: the
// same outcome and, for an accepted job, the same fields that reading
// defines (a negative count beyond -MAX_WORDS need only stay negative).
std::string check_read(const unsigned char* data, std::size_t size, const FilterState& state,
                       const LoadResult& result);

// check_loaded checks a state that read_job has just filled: word_count
// is at most MAX_WORDS and every text is NUL-terminated in its buffer.
std::string check_loaded(const FilterState& state);

// check_matches checks a state after test_words against words, the word
// table as it was read: match_count is between 0 and the number of words
// tested, and the accepted words are a subsequence of the words read.
std::string check_matches(const FilterState& state, const char (&words)[MAX_WORDS][WORD_SLOT_SIZE]);

// check_answers checks the accepted words of a state after test_words;
// pattern is the pattern as read, before the split, and words the word
// table. Every pattern is checked against the model of the matcher's two
// passes, and a pattern with at most one '*' also against its answer
// stated without the passes (matcher_model.h).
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
