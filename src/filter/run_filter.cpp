// The run sequence: load, split, test every word, report.
#include <cstring>

#include "files/job_files.h"
#include "filter/filter_state.h"
#include "matching/wildcard_matcher.h"

namespace wordfilter {

void test_words(FilterState& state) {
    split_pattern(state);
    for (std::int32_t i = 0; i < state.word_count; ++i) {
        // split_pattern leaves suffix_pos at the suffix length and check_suffix moves it, so each
        // word must restart reading the suffix from its first stored byte.
        state.suffix_pos = 0;
        std::memcpy(state.current_word, state.words[i], WORD_SLOT_SIZE);
        // An empty word gives -1, which check_suffix rejects unless the suffix is empty.
        state.word_end = static_cast<std::int32_t>(std::strlen(state.words[i])) - 1;
        if (!check_suffix(state, i) || !match_prefix(state, i)) {
            continue;
        }
        // match_count never exceeds word_count, which loading keeps at most MAX_WORDS, so this
        // slot exists.
        std::memcpy(state.matches[state.match_count], state.current_word, WORD_SLOT_SIZE);
        ++state.match_count;
    }
}

int run_filter(FilterState& state) {
    const LoadResult loaded = load_input(state);
    if (loaded.status != LoadStatus::ok) {
        report_load_error(loaded);
        return 1;
    }
    test_words(state);
    return write_results(state);
}

}  // namespace wordfilter
