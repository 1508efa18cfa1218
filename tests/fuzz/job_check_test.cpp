#include "job_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/job_files.h"
#include "test_state.h"

namespace wordfilter {
namespace {

namespace fs = std::filesystem;

// Every job file in folder; notes about the folder are not jobs.
std::vector<fs::path> jobs_in(const char* folder) {
    std::vector<fs::path> jobs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            jobs.push_back(entry.path());
        }
    }
    return jobs;
}

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void expect_every_job_holds(const char* folder) {
    const std::vector<fs::path> jobs = jobs_in(folder);
    for (const fs::path& job : jobs) {
        const std::string bytes = bytes_of(job);
        EXPECT_EQ(check_job(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), "")
            << job.filename();
    }
}

TEST(JobInvariants, HoldForTheSeedCorpus) {
    ASSERT_GE(jobs_in(WORDFILTER_SEED_CORPUS).size(), 5U) << WORDFILTER_SEED_CORPUS;
    expect_every_job_holds(WORDFILTER_SEED_CORPUS);
}

TEST(JobInvariants, HoldForEveryInputTheFuzzerFound) {
    ASSERT_TRUE(fs::is_directory(WORDFILTER_FUZZ_REGRESSIONS)) << WORDFILTER_FUZZ_REGRESSIONS;
    expect_every_job_holds(WORDFILTER_FUZZ_REGRESSIONS);
}

// The checks themselves must see a broken run; each row breaks one thing.
TEST(JobInvariants, SeeABrokenReport) {
    const std::string message(COMPLETION_MESSAGE, COMPLETION_MESSAGE_SIZE);
    FilterState state;
    load_job(state, "*", {"ab", "cd"});
    test_words(state);
    const std::string good = "2\r\nab\r\ncd\r\n";
    ASSERT_EQ(check_report(state, good, good + message), "");
    const char* const broken_files[] = {
        "2\r\nab\r\n",         "2\r\nab\r\ncd\r\ncd\r\n", "02\r\nab\r\ncd\r\n", "2\nab\r\ncd\r\n",
        "2\r\nab\r\r\ncd\r\n", "2\r\ncd\r\nab\r\n",       "2\r\nab\r\ncd\r\nx", "",
    };
    for (const char* file : broken_files) {
        EXPECT_NE(check_report(state, file, file + message), "") << file;
    }
    EXPECT_NE(check_report(state, good, good), "") << "no message";
    EXPECT_NE(check_report(state, good, "2\r\nab\r\n" + message), "") << "console short";
}

TEST(JobInvariants, SeeMatchesThatAreNotTheWordsInOrder) {
    FilterState state;
    load_job(state, "*", {"a", "b", "c"});
    test_words(state);
    ASSERT_EQ(check_matches(state, state.words), "");
    char words[MAX_WORDS][WORD_SLOT_SIZE];
    std::memcpy(words, state.words, sizeof words);
    std::memcpy(state.matches[0], "b", 2);  // b, b, c: b appears once
    EXPECT_NE(check_matches(state, words), "");
    std::memcpy(state.matches[0], "c", 2);  // c, b, c: out of order
    EXPECT_NE(check_matches(state, words), "");
    std::memcpy(state.matches[0], "a", 2);
    state.match_count = 4;  // more than the words tested
    EXPECT_NE(check_matches(state, words), "");
}

// The simple answers hold for the real matcher and see a matcher that
// accepts every word, or none. Each row mixes accepted and rejected words.
TEST(JobInvariants, SeeWrongAnswersForPatternsWithAtMostOneStar) {
    struct Row {
        const char* pattern;
        std::initializer_list<std::string> words;
    };
    const Row rows[] = {
        {"a?c", {"abc", "ac", "abcc", "xbc", "axc"}},
        {"", {"", "a"}},
        {"ab*ba", {"aba", "abba", "ab", "ba", "abxba"}},
        {"*x?z", {"xyz", "xz", "axyz", "xyyz"}},
        {"a*", {"a", "ba", "abc"}},
        {"*", {"", "x"}},
    };
    for (const Row& row : rows) {
        FilterState state;
        load_job(state, row.pattern, row.words);
        char words[MAX_WORDS][WORD_SLOT_SIZE];
        std::memcpy(words, state.words, sizeof words);
        test_words(state);
        EXPECT_EQ(check_answers(row.pattern, words, state), "") << row.pattern;
        const std::int32_t accepted = state.match_count;
        // A matcher that accepts every word.
        std::memcpy(state.matches, words, sizeof state.matches);
        state.match_count = state.word_count;
        if (accepted != state.word_count) {
            EXPECT_NE(check_answers(row.pattern, words, state), "") << row.pattern << ": all";
        }
        // A matcher that accepts none.
        state.match_count = 0;
        if (accepted != 0) {
            EXPECT_NE(check_answers(row.pattern, words, state), "") << row.pattern << ": none";
        }
    }
}

TEST(JobInvariants, SeeAStateBeyondItsCapacities) {
    FilterState state;
    load_job(state, "p", {"a"});
    ASSERT_EQ(check_loaded(state), "");
    state.word_count = MAX_WORDS + 1;
    EXPECT_NE(check_loaded(state), "");
    state.word_count = 1;
    std::memset(state.words[7], 'w', WORD_SLOT_SIZE);
    EXPECT_NE(check_loaded(state), "");
}

}  // namespace
}  // namespace wordfilter
