// Reading the job from "Input.txt" and writing the report to "Output.txt"
// and standard output.
//
// "Input.txt" is a stream of tokens separated by runs of whitespace
// (space and the bytes 0x09 to 0x0D); lines mean nothing. It holds a
// pattern token of at most 31 bytes, a count (an optional sign and the
// decimal digits right after it; reading resumes at the first byte that
// is not a digit, so "3abc" is the count 3 and the word "abc"), and that
// many word tokens of at most 29 bytes each. The byte 0x1A ends the input.
// Tokens are taken as bytes; a NUL inside one ends its stored text.
// Reading stops at the byte that ends the last word: nothing after it is
// waited for.
//
// The report is the number of accepted words and the words, one per line,
// each line ending in CR LF; standard output then gets a completion
// message in CP949.
#ifndef WORDFILTER_FILES_JOB_FILES_H
#define WORDFILTER_FILES_JOB_FILES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "filter/filter_state.h"

namespace wordfilter {

// The fixed file names, relative to the current working directory.
constexpr const char* INPUT_FILE_NAME = "Input.txt";
constexpr const char* OUTPUT_FILE_NAME = "Output.txt";

// What became of reading a job.
enum class LoadStatus {
    ok,
    open_failed,       // "Input.txt" could not be opened; see error
    read_failed,       // reading it failed; see error
    pattern_too_long,  // the pattern token has more than 31 bytes
    word_too_long,     // the word LoadResult::word (counted from 1) has more than 29 bytes
    count_too_large,   // the count is above MAX_WORDS
};

struct LoadResult {
    LoadStatus status;
    int error;          // errno of a failed open or read, else 0
    std::int32_t word;  // the word that was too long, counted from 1
};

// JobReader pulls the bytes of a job either from a file, through a fixed
// buffer, or from memory. The byte 0x1A ends the job in both cases. A file
// is read as its bytes come, never waiting for a full buffer, and only
// while the job needs more.
struct JobReader {
    int fd;  // -1 for a job in memory
    const unsigned char* next;
    const unsigned char* end;
    bool exhausted;  // no byte will come after end
    int error;       // errno of a failed read, else 0
    unsigned char buffer[1 << 16];
};

// open_memory_job readies reader to read the job held in data[0, size).
// The bytes must outlive the reader.
void open_memory_job(JobReader& reader, const unsigned char* data, std::size_t size);

// open_descriptor_job readies reader to read the job from the open
// descriptor fd, which the caller closes after reading.
void open_descriptor_job(JobReader& reader, int fd);

// read_job fills pattern, word_count, pattern_end and words of state
// from reader. A job beyond the capacities of FilterState is refused
// rather than cut. Each token taken is stored with its own NUL, whatever
// its field held (a token refused as too long may be left without one);
// an item that is missing leaves its field as it was, which in the
// zeroed state of a run is zero or empty (a word_count kept so must be at
// most MAX_WORDS).
// Once the byte that ends the last announced word (or the count, when it
// announces none) is in, no further read is made: a job from a pipe is
// done without waiting for the pipe to close.
LoadResult read_job(FilterState& state, JobReader& reader);

// load_input reads the job from "Input.txt" into a zeroed state and
// closes the file. A read error is reported, never taken for the end.
LoadResult load_input(FilterState& state);

// report_load_error writes the one-line diagnostic for a job that could
// not be loaded to standard error.
void report_load_error(const LoadResult& result);

// write_report writes the report of state to file and then to console,
// each in one piece; the completion message follows on console only if
// every byte reached file and file closed cleanly. file may be null when
// it could not be created, and open_error then says why (0 names EIO);
// write_report closes file. It returns 0 on a clean close and -1
// otherwise, after a diagnostic on standard error. Failures on console
// are ignored.
int write_report(const FilterState& state, std::FILE* file, int open_error, std::FILE* console);

// write_results creates or truncates "Output.txt" and writes the report
// of state to it and to standard output, as write_report does.
int write_results(const FilterState& state);

// The completion message, exactly as it goes out: CP949 text and CR LF.
extern const char COMPLETION_MESSAGE[];
constexpr std::size_t COMPLETION_MESSAGE_SIZE = 40;

}  // namespace wordfilter

#endif
