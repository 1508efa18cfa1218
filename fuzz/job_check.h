// The invariants of a whole job: what must hold for any bytes of
// "Input.txt". The job is run in memory, and read once more through the
// file path, a read at a time. The fuzzer calls check_job on every input
// it makes; the test suite calls it on the seed corpus and on every input
// kept in tests/fuzz/regressions.
#ifndef WORDFILTER_FUZZ_JOB_CHECK_H
#define WORDFILTER_FUZZ_JOB_CHECK_H

#include <cstddef>
#include <string>

#include "filter/filter_state.h"

namespace wordfilter {

// check_job reads the job held in data[0, size) as "Input.txt", tests its
// words and writes its report to memory streams, as a run does, and checks
// every step. A refused job stops after reading, as a run does. It then
// reads the job again through the file path, cut as plan_from(data, size)
// says, which must give the same. It returns an empty string when every
// invariant holds, else the first that broke.
std::string check_job(const unsigned char* data, std::size_t size);

// How the file path gets a job: the reads that the reader's descriptor
// returns, each exactly as long as planned.
struct ReadPlan {
    // When set, the first read fills the reader's whole buffer: whitespace
    // (which changes nothing in a job) and then the first into_job bytes
    // of the job, so that the 64 KiB edge falls there.
    bool at_edge;
    std::size_t into_job;  // 0 to 31
    // The sizes of the reads that follow, 1 to 256 bytes, taken in turn for
    // the first CUT_READS reads; later reads take what is left, a buffer
    // at a time.
    std::size_t cuts[4];
    std::size_t cut_count;  // 1 to 4
};
constexpr std::size_t CUT_READS = 64;

// plan_from reads a plan from the last bytes of a job, which a reader
// most often never reaches: the last byte m sets at_edge (bit 7), into_job
// (bits 2 to 6) and the number of cuts less 1 (bits 0 and 1); each byte
// before it gives one cut, its value plus 1. A job too short for them
// reads one byte at a time.
ReadPlan plan_from(const unsigned char* data, std::size_t size);

// check_file_read reads the job held in data[0, size) from memory, and
// through the file path (the descriptor, refill and the 64 KiB buffer)
// from a socket that returns the reads of plan; both must give the same
// state and the same result, without a read error.
std::string check_file_read(const unsigned char* data, std::size_t size, const ReadPlan& plan);

// check_loaded checks a state that read_job has just filled: word_count
// is at most MAX_WORDS and every text is NUL-terminated in its buffer.
std::string check_loaded(const FilterState& state);

// check_matches checks a state after test_words against words, the word
// table as it was read: match_count is between 0 and the number of words
// tested, and the accepted words are a subsequence of the words read.
std::string check_matches(const FilterState& state, const char (&words)[MAX_WORDS][WORD_SLOT_SIZE]);

// check_answers checks the accepted words of a state after test_words;
// pattern is the pattern as read, before the split, and words the word
// table. Every pattern is checked against a plain model of the matcher's
// two passes: the bytes after the last '*' against the word's end, right
// to left, then the rest from the word's start with one '*' to fall back
// to, the word resuming one past the byte that failed. Patterns that have
// answers simple to state on their own are also checked against those: a
// pattern without '*' accepts exactly the words of its length that match
// it byte for byte, '?' matching any byte; a pattern with one '*', P*S,
// accepts exactly the words that begin with a match of P and end with a
// match of S, the two possibly overlapping.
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
