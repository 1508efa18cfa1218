// A model of reading a job, written from the description of "Input.txt"
// alone, to check the real reader against: whitespace-separated tokens,
// 0x1A as the end of the input, a NUL that ends a token's stored text,
// the count with its sign, and the refusal of a job beyond the
// capacities of FilterState. It reads the bytes in one piece, as plainly
// as they can be read, and shares no code with the program.
#ifndef WORDFILTER_FUZZ_READER_MODEL_H
#define WORDFILTER_FUZZ_READER_MODEL_H

#include <cstddef>
#include <cstdint>

#include "files/job_files.h"

namespace wordfilter {

// What reading a job gives: the outcome, the word refused (counted from
// 1, else 0), and, for an accepted job, the fields reading defines, in a
// zeroed state: the pattern, pattern_end, the words and word_count. A
// count is held as it stands while its magnitude is at most MAX_WORDS;
// past that, a count is refused or, negative, tests no word, whatever its
// size, so the model holds any negative one beyond -MAX_WORDS as
// -(MAX_WORDS + 1) and the reader may hold it as any negative number.
struct ModelLoad {
    LoadStatus status;
    std::int32_t word;
    FilterState state;
};

// model_read_job reads the job held in data[0, size) into load. The
// pattern is read first, then the count, then the words in turn; the
// first item beyond its capacity refuses the job, and nothing after it is
// read. The model is large: keep it in static storage.
void model_read_job(const unsigned char* data, std::size_t size, ModelLoad& load);

}  // namespace wordfilter

#endif
