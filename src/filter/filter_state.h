// The one record through which every step of a run communicates.
#ifndef WORDFILTER_FILTER_FILTER_STATE_H
#define WORDFILTER_FILTER_FILTER_STATE_H

#include <cstdint>

namespace wordfilter {

// Slots in the word table and in the result table.
constexpr int MAX_WORDS = 100;
// Bytes per word slot: a word of at most 29 bytes and its NUL.
constexpr int WORD_SLOT_SIZE = 30;
// Bytes of the pattern and suffix buffers: at most 31 bytes and the NUL.
constexpr int PATTERN_SIZE = 32;

// FilterState is the whole state of a run. Every text is a NUL-terminated
// byte string in a fixed buffer; no character set is assumed. A run starts
// from a zeroed record (FilterState{} or static storage) and never
// allocates.
struct FilterState {
    // The pattern as read; after split_pattern, only its part up to and
    // including its last '*'.
    char pattern[PATTERN_SIZE];
    // The bytes that followed the pattern's last '*', last byte first.
    char suffix[PATTERN_SIZE];
    // The words in file order; a slot that receives no word stays empty.
    char words[MAX_WORDS][WORD_SLOT_SIZE];
    // A copy of the word under test; an accepted word is recorded from it.
    char current_word[WORD_SLOT_SIZE];
    // The accepted words, in the order of words.
    char matches[MAX_WORDS][WORD_SLOT_SIZE];
    // Index of the last byte of pattern (-1 when empty); after the split,
    // the position of its last '*'.
    std::int32_t pattern_end;
    // Write position in suffix while splitting, read position while
    // checking a word's end.
    std::int32_t suffix_pos;
    // Index of the last byte of the word under test (-1 when empty).
    std::int32_t word_end;
    // The number of words the job announces; at most MAX_WORDS once the
    // job is loaded, and possibly negative, which tests no word.
    std::int32_t word_count;
    // The number of entries in matches.
    std::int32_t match_count;
};

// run_filter does the whole run on state: it loads the job from
// "Input.txt", tests every word and writes the report. It returns the
// process's exit status: 0 when "Output.txt" was written and closed
// cleanly, 1 when the job could not be read or was refused (nothing is
// written then), and -1 when "Output.txt" could not be written.
int run_filter(FilterState& state);

// test_words runs the matcher over every announced word of a loaded job
// and records the accepted ones in matches, in input order. It splits
// the pattern first, so it runs once per job.
void test_words(FilterState& state);

}  // namespace wordfilter

#endif
