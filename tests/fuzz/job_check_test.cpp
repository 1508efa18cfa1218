#include "job_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/job_files.h"
#include "reader_model.h"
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
    ASSERT_FALSE(jobs_in(WORDFILTER_FUZZ_REGRESSIONS).empty()) << WORDFILTER_FUZZ_REGRESSIONS;
    expect_every_job_holds(WORDFILTER_FUZZ_REGRESSIONS);
}

// Every seed and every regression, read through the file path one byte
// at a time, and with the edge of the reader's buffer at each of its
// first 32 bytes.
TEST(JobInvariants, ReadTheSameThroughTheFilePathInAnyPieces) {
    std::vector<ReadPlan> plans = {ReadPlan{false, 0, {1}, 1}, ReadPlan{false, 0, {2, 3}, 2}};
    for (std::size_t into_job = 0; into_job < 32; ++into_job) {
        plans.push_back(ReadPlan{true, into_job, {5}, 1});
    }
    for (const char* folder : {WORDFILTER_SEED_CORPUS, WORDFILTER_FUZZ_REGRESSIONS}) {
        for (const fs::path& job : jobs_in(folder)) {
            const std::string bytes = bytes_of(job);
            const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
            for (const ReadPlan& plan : plans) {
                // A failure names the plan itself.
                EXPECT_EQ(check_file_read(data, bytes.size(), plan), "") << job.filename();
            }
        }
    }
}

// A job of more reads than the socket holds at once, which a thread then
// feeds: a token after 200,000 bytes of whitespace.
TEST(JobInvariants, ReadTheSameThroughTheFilePathWhenTheJobIsLarge) {
    const std::string job = std::string(200000, ' ') + "a*c 2 abc ac";
    const auto* data = reinterpret_cast<const unsigned char*>(job.data());
    EXPECT_EQ(check_file_read(data, job.size(), ReadPlan{false, 0, {1}, 1}), "");
    EXPECT_EQ(check_file_read(data, job.size(), ReadPlan{true, 3, {256}, 1}), "");
}

// The plan comes from the job's last bytes, as their description says.
TEST(JobInvariants, TakeTheReadPlanFromTheLastBytes) {
    const unsigned char bytes[] = {'x', 0x02, 0x00, 0xA9};
    const ReadPlan plan = plan_from(bytes, sizeof bytes);
    EXPECT_TRUE(plan.at_edge);
    EXPECT_EQ(plan.into_job, 10U);
    ASSERT_EQ(plan.cut_count, 2U);
    EXPECT_EQ(plan.cuts[0], 1U);
    EXPECT_EQ(plan.cuts[1], 3U);
    const ReadPlan short_plan = plan_from(bytes, 1);
    EXPECT_FALSE(short_plan.at_edge);
    EXPECT_EQ(short_plan.cut_count, 1U);
    EXPECT_EQ(short_plan.cuts[0], 1U);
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

// A pattern and words for the real matcher to answer.
struct AnswerRow {
    const char* pattern;
    std::initializer_list<std::string> words;
};

// Loads row into state and tests its words, as a run does; words keeps
// the word table as it was read.
void answer(const AnswerRow& row, FilterState& state, char (&words)[MAX_WORDS][WORD_SLOT_SIZE]) {
    load_job(state, row.pattern, row.words);
    std::memcpy(words, state.words, sizeof words);
    test_words(state);
}

// The simple answers hold for the real matcher and see a matcher that
// accepts every word, or none. Each row mixes accepted and rejected words.
TEST(JobInvariants, SeeWrongAnswersForPatternsWithAtMostOneStar) {
    const AnswerRow rows[] = {
        {"a?c", {"abc", "ac", "abcc", "xbc", "axc"}},
        {"", {"", "a"}},
        {"ab*ba", {"aba", "abba", "ab", "ba", "abxba"}},
        {"*x?z", {"xyz", "xz", "axyz", "xyyz"}},
        {"a*", {"a", "ba", "abc"}},
        {"*", {"", "x"}},
    };
    for (const AnswerRow& row : rows) {
        FilterState state;
        char words[MAX_WORDS][WORD_SLOT_SIZE];
        answer(row, state, words);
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

// A pattern matched the way general wildcard matching does it, '*'
// taking any run of bytes: the answer a matcher gives that ignores the
// fall-back rule and lets the passes share no byte. On a failure it
// retries the last '*' one byte longer.
bool general_match(const std::string& pattern, const std::string& word) {
    std::size_t p = 0;
    std::size_t w = 0;
    std::size_t star = std::string::npos;
    std::size_t star_word = 0;
    while (w < word.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == word[w])) {
            ++p;
            ++w;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_word = w;
        } else if (star != std::string::npos) {
            p = star + 1;
            w = ++star_word;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// Which words state recorded as accepted, each word of the table once.
std::vector<bool> answers_of(const FilterState& state,
                             const char (&words)[MAX_WORDS][WORD_SLOT_SIZE]) {
    std::vector<bool> accepted;
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < state.word_count; ++i) {
        accepted.push_back(k < state.match_count && std::strcmp(state.matches[k], words[i]) == 0);
        k += accepted.back() ? 1 : 0;
    }
    return accepted;
}

// Puts into state the words that accepted says are accepted, as a matcher
// that answered so would have recorded them.
void record(FilterState& state, const char (&words)[MAX_WORDS][WORD_SLOT_SIZE],
            const std::vector<bool>& accepted) {
    state.match_count = 0;
    for (std::int32_t i = 0; i < state.word_count; ++i) {
        if (accepted[static_cast<std::size_t>(i)]) {
            std::memcpy(state.matches[state.match_count++], words[i], WORD_SLOT_SIZE);
        }
    }
}

// For patterns with several '*', the model of the two passes holds for the
// real matcher and sees any one wrong answer, and the answers of a general
// matcher, on rows where the fall-back rule or the shared bytes decide.
TEST(JobInvariants, SeeWrongAnswersForPatternsWithSeveralStars) {
    const AnswerRow rows[] = {
        // "acab" is accepted after a fall-back, "aab" rejected after one.
        {"*ab*", {"ab", "xab", "abab", "aab", "aabb", "b", "acab"}},
        {"*abc*", {"abcx", "xabcab", "ababc", "aabc", "ab"}},
        {"*abc*d", {"ababcd", "aabcd", "xabcd", "abcabcd"}},
        {"a*b*bc", {"abc", "abbc", "abxbc", "ac", "acb"}},
        {"a*b*ab", {"ab", "aab", "abab", "ba"}},
        {"*?*?x", {"x", "ax", "abx", "abxx"}},
    };
    for (const AnswerRow& row : rows) {
        FilterState state;
        char words[MAX_WORDS][WORD_SLOT_SIZE];
        answer(row, state, words);
        ASSERT_EQ(check_answers(row.pattern, words, state), "") << row.pattern;
        const std::vector<bool> right = answers_of(state, words);
        // Any one answer turned around.
        for (std::size_t i = 0; i < right.size(); ++i) {
            std::vector<bool> wrong = right;
            wrong[i] = !wrong[i];
            record(state, words, wrong);
            EXPECT_NE(check_answers(row.pattern, words, state), "")
                << row.pattern << ": word " << words[i] << " answered wrong";
        }
        // A general matcher's answers.
        std::vector<bool> general;
        general.reserve(right.size());
        for (std::int32_t i = 0; i < state.word_count; ++i) {
            general.push_back(general_match(row.pattern, words[i]));
        }
        ASSERT_NE(general, right) << row.pattern << ": the row does not tell the two apart";
        record(state, words, general);
        EXPECT_NE(check_answers(row.pattern, words, state), "") << row.pattern << ": general";
    }
}

// The model of the reader on the points where the description of
// "Input.txt" decides: where the count ends, what 0x1A and NUL do, and
// which refusal comes first.
struct ModelRow {
    const char* name;
    std::string job;
    LoadStatus status;
    std::int32_t word;  // the word refused
    std::string pattern;
    std::int32_t count;
    std::vector<std::string> words;
};

TEST(ReaderModel, ReadsJobsAsDescribed) {
    const std::string w30(30, 'w');
    const ModelRow rows[] = {
        {"count into a word", "p 3abc d e", LoadStatus::ok, 0, "p", 3, {"abc", "d", "e"}},
        {"count then a point", "p 3.5 a b", LoadStatus::ok, 0, "p", 3, {".5", "a", "b"}},
        {"count in hex", "p 0x10 a", LoadStatus::ok, 0, "p", 0, {}},
        {"sign then a space", "p - 2 a b", LoadStatus::ok, 0, "p", 0, {}},
        {"plus sign", "p +2 a b", LoadStatus::ok, 0, "p", 2, {"a", "b"}},
        {"negative count", "p -2 a b", LoadStatus::ok, 0, "p", -2, {}},
        // Beyond the limit the model holds a negative count as -101,
        // whatever its size, past 2^32 too; a positive one is refused.
        {"count below -100", "p -101 a", LoadStatus::ok, 0, "p", -(MAX_WORDS + 1), {}},
        {"count below -2^32", "p -4294967297 a", LoadStatus::ok, 0, "p", -(MAX_WORDS + 1), {}},
        {"count above 2^32", "p 4294967297 a", LoadStatus::count_too_large, 0, "", 0, {}},
        {"0x1A inside a word",
         "p 3 ab\x1A"
         "cd ef",
         LoadStatus::ok,
         0,
         "p",
         3,
         {"ab", "", ""}},
        {"NUL first and inside",
         std::string("\0p 3 \0a b\0c", 11),
         LoadStatus::ok,
         0,
         "",
         3,
         {"", "b", ""}},
        {"whitespace bytes", "p\t2\v\fa\r\nb", LoadStatus::ok, 0, "p", 2, {"a", "b"}},
        {"pattern before count",
         std::string(32, '*') + " 101",
         LoadStatus::pattern_too_long,
         0,
         "",
         0,
         {}},
        {"count before words", "p 101 " + w30, LoadStatus::count_too_large, 0, "", 0, {}},
        {"the first long word",
         "p 3 a " + w30 + " " + w30,
         LoadStatus::word_too_long,
         2,
         "",
         0,
         {}},
        {"a NUL counts in a token's length",
         "p 1 a" + std::string(1, '\0') + std::string(28, 'w'),
         LoadStatus::word_too_long,
         1,
         "",
         0,
         {}},
        {"a long token after the last word", "p 1 a " + w30, LoadStatus::ok, 0, "p", 1, {"a"}},
    };
    static ModelLoad load;
    for (const ModelRow& row : rows) {
        model_read_job(reinterpret_cast<const unsigned char*>(row.job.data()), row.job.size(),
                       load);
        EXPECT_EQ(load.status, row.status) << row.name;
        EXPECT_EQ(load.word, row.word) << row.name;
        if (row.status != LoadStatus::ok) {
            continue;
        }
        EXPECT_EQ(load.state.pattern, row.pattern) << row.name;
        EXPECT_EQ(load.state.pattern_end, static_cast<std::int32_t>(row.pattern.size()) - 1)
            << row.name;
        EXPECT_EQ(load.state.word_count, row.count) << row.name;
        for (std::size_t i = 0; i < MAX_WORDS; ++i) {
            const std::string word = i < row.words.size() ? row.words[i] : "";
            EXPECT_EQ(load.state.words[i], word) << row.name << ", word slot " << i;
        }
    }
}

// check_read sees a read that differs from the model's in any one field,
// or in its outcome; each row breaks one thing of a right read.
TEST(JobInvariants, SeeAReadThatDiffersFromTheModel) {
    struct Break {
        const char* name;
        std::string job;
        std::function<void(FilterState&, LoadResult&)> apply;
    };
    const std::string accepted = "a*c 3 abc xyz ac";
    const std::string refused = "* 3 a bb " + std::string(30, 'w');
    const std::string negative = "* -5 a";
    const std::string far_below = "* -99999999999 a";
    const Break breaks[] = {
        {"a word lost", accepted, [](FilterState& s, LoadResult&) { s.words[1][0] = '\0'; }},
        {"a word past the count", accepted,
         [](FilterState& s, LoadResult&) { s.words[3][0] = 'x'; }},
        {"the pattern", accepted, [](FilterState& s, LoadResult&) { s.pattern[1] = '?'; }},
        {"pattern_end", accepted, [](FilterState& s, LoadResult&) { s.pattern_end = 3; }},
        {"word_count", accepted, [](FilterState& s, LoadResult&) { s.word_count = 2; }},
        {"a negative count", negative, [](FilterState& s, LoadResult&) { s.word_count = -4; }},
        {"a count below -100 not negative", far_below,
         [](FilterState& s, LoadResult&) { s.word_count = 0; }},
        {"refused", accepted,
         [](FilterState&, LoadResult& r) {
             r = LoadResult{LoadStatus::word_too_long, 0, 1};
         }},
        {"a read error", accepted, [](FilterState&, LoadResult& r) { r.error = 5; }},
        {"another word refused", refused, [](FilterState&, LoadResult& r) { r.word = 2; }},
        {"accepted", refused,
         [](FilterState&, LoadResult& r) {
             r = LoadResult{LoadStatus::ok, 0, 0};
         }},
    };
    static JobReader reader;
    for (const Break& b : breaks) {
        const auto* data = reinterpret_cast<const unsigned char*>(b.job.data());
        FilterState state{};
        open_memory_job(reader, data, b.job.size());
        LoadResult result = read_job(state, reader);
        ASSERT_EQ(check_read(data, b.job.size(), state, result), "") << b.name;
        b.apply(state, result);
        EXPECT_NE(check_read(data, b.job.size(), state, result), "") << b.name;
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
