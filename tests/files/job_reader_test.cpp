#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "files/job_files.h"

namespace wordfilter {
namespace {

struct ReadCase {
    const char* name;
    std::string input;
    LoadStatus status;
    std::string pattern;
    std::int32_t count;
    std::vector<std::string> words;  // the stored texts of the slots read
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.name;
}

const std::string kLongRun(200000, ' ');

const ReadCase kCases[] = {
    {"one item a line", "a*c\n3\nabc\nxyz\nac\n", LoadStatus::ok, "a*c", 3, {"abc", "xyz", "ac"}},
    {"all on one line", "a*c 3 abc xyz ac", LoadStatus::ok, "a*c", 3, {"abc", "xyz", "ac"}},
    {"CR LF line ends",
     "a*c\r\n3\r\nabc xyz ac\r\n",
     LoadStatus::ok,
     "a*c",
     3,
     {"abc", "xyz", "ac"}},
    {"tabs and form feeds",
     "\t\va*c\f3\rabc\t\txyz\vac",
     LoadStatus::ok,
     "a*c",
     3,
     {"abc", "xyz", "ac"}},
    {"count runs into a word", "p 3abc d e", LoadStatus::ok, "p", 3, {"abc", "d", "e"}},
    {"decimal point count", "p 3.5 x y", LoadStatus::ok, "p", 3, {".5", "x", "y"}},
    {"hex count", "p 0x10 a", LoadStatus::ok, "p", 0, {}},
    {"plus sign", "p +2 a b", LoadStatus::ok, "p", 2, {"a", "b"}},
    {"lone sign", "p - 2 a b", LoadStatus::ok, "p", 0, {}},
    {"sign then space", "p + 2 a b", LoadStatus::ok, "p", 0, {}},
    {"count not a number", "p x a b", LoadStatus::ok, "p", 0, {}},
    {"negative count", "p -3 a b c", LoadStatus::ok, "p", -3, {}},
    {"huge negative count", "p -99999999999999999999 a", LoadStatus::ok, "p", -1000000000, {}},
    {"leading zeros", "p 0000000000000000000000000000002 a b", LoadStatus::ok, "p", 2, {"a", "b"}},
    {"count of 100", "p 100", LoadStatus::ok, "p", 100, {}},
    {"extra tokens ignored", "p 1 a b c", LoadStatus::ok, "p", 1, {"a"}},
    {"too few words", "p 3 a", LoadStatus::ok, "p", 3, {"a", "", ""}},
    {"no token at all", "", LoadStatus::ok, "", 0, {}},
    {"whitespace only", " \r\n\t ", LoadStatus::ok, "", 0, {}},
    {"pattern only", "a*", LoadStatus::ok, "a*", 0, {}},
    {"0x1A after the count", "p 2\x1A a b", LoadStatus::ok, "p", 2, {"", ""}},
    {"0x1A inside a word",
     "p 3 ab\x1A"
     "cd ef",
     LoadStatus::ok,
     "p",
     3,
     {"ab", "", ""}},
    {"0x1A in the count",
     "p 1\x1A"
     "2 a",
     LoadStatus::ok,
     "p",
     1,
     {""}},
    {"0x1A first", "\x1Ap 1 a", LoadStatus::ok, "", 0, {}},
    // Whitespace is exactly space and 0x09 to 0x0D: their neighbours and
    // the bytes that other readers count as spaces are token bytes.
    {"bytes that are not whitespace",
     "p 1 \x08\x0E\x1C\x1D\x1E\x1F\x85\xA0!",
     LoadStatus::ok,
     "p",
     1,
     {"\x08\x0E\x1C\x1D\x1E\x1F\x85\xA0!"}},
    {"NUL inside a word", std::string("p 2 ab\0cd ef", 12), LoadStatus::ok, "p", 2, {"ab", "ef"}},
    {"NUL inside the pattern", std::string("a\0b 1 x", 7), LoadStatus::ok, "a", 1, {"x"}},
    {"high bytes and a byte-order mark",
     "\xEF\xBB\xBF*\n1\n\xB0\xA1\xB3\xAA",
     LoadStatus::ok,
     "\xEF\xBB\xBF*",
     1,
     {"\xB0\xA1\xB3\xAA"}},
    {"long whitespace run",
     "p" + kLongRun + "2" + kLongRun + "a" + kLongRun + "b",
     LoadStatus::ok,
     "p",
     2,
     {"a", "b"}},
    {"pattern of 31 bytes",
     std::string(31, '*') + " 0",
     LoadStatus::ok,
     std::string(31, '*'),
     0,
     {}},
    {"word of 29 bytes",
     "* 1 " + std::string(29, 'w'),
     LoadStatus::ok,
     "*",
     1,
     {std::string(29, 'w')}},
    {"pattern of 32 bytes", std::string(32, '*') + " 0", LoadStatus::pattern_too_long, "", 0, {}},
    {"word of 30 bytes", "* 2 a " + std::string(30, 'w'), LoadStatus::word_too_long, "", 0, {}},
    {"word of 30 bytes with a NUL",
     "* 1 " + std::string("ab\0", 3) + std::string(27, 'w'),
     LoadStatus::word_too_long,
     "",
     0,
     {}},
    {"count of 101", "p 101", LoadStatus::count_too_large, "", 0, {}},
    {"count of many digits", "p 99999999999999999999999", LoadStatus::count_too_large, "", 0, {}},
};

class ReadJob : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadJob, FillsTheStateFromTheBytes) {
    const ReadCase& c = GetParam();
    FilterState state{};
    static JobReader reader;
    open_memory_job(reader, reinterpret_cast<const unsigned char*>(c.input.data()), c.input.size());
    const LoadResult result = read_job(state, reader);
    ASSERT_EQ(result.status, c.status) << c;
    if (c.status != LoadStatus::ok) {
        return;
    }
    EXPECT_EQ(std::string(state.pattern), c.pattern) << c;
    EXPECT_EQ(state.pattern_end, static_cast<std::int32_t>(c.pattern.size()) - 1) << c;
    EXPECT_EQ(state.word_count, c.count) << c;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        EXPECT_EQ(std::string(state.words[i]), c.words[i]) << c << ", word " << i;
    }
    EXPECT_EQ(state.words[c.words.size()][0], '\0') << c << ": a slot past the words read";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadJob, ::testing::ValuesIn(kCases));

TEST(ReadJob, NamesTheWordThatIsTooLong) {
    const std::string input = "* 3 a bb " + std::string(40, 'c');
    FilterState state{};
    static JobReader reader;
    open_memory_job(reader, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    const LoadResult result = read_job(state, reader);
    EXPECT_EQ(result.status, LoadStatus::word_too_long);
    EXPECT_EQ(result.word, 3);
}

// Creates a folder of this run's own in the temporary directory: tests
// that run at the same time (ctest -j, two suites side by side) never
// share one. Creating a folder fails if the name is taken, so a name is
// only ever claimed once.
std::filesystem::path make_own_folder() {
    namespace fs = std::filesystem;
    std::random_device random;
    for (;;) {
        fs::path folder =
            fs::temp_directory_path() / ("wordfilter_reader_test_" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            return folder;
        }
        if (error && error != std::errc::file_exists) {
            throw fs::filesystem_error("cannot create a test folder", folder, error);
        }
    }
}

// Runs load_input on input written to "Input.txt" in a fresh folder.
LoadResult load_file(const std::string& input, FilterState& state) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    const fs::path folder = make_own_folder();
    fs::current_path(folder);
    std::FILE* file = std::fopen(INPUT_FILE_NAME, "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        EXPECT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
        EXPECT_EQ(std::fclose(file), 0);
    }
    const LoadResult result = load_input(state);
    fs::current_path(previous);
    fs::remove_all(folder);
    return result;
}

// A token, a count or its sign that the reader's buffer cuts in two is
// read whole, and a 0x1A in one buffer ends the input for those after it.
TEST(LoadInput, ItemsAtTheEndOfTheBuffer) {
    constexpr std::size_t kBuffer = sizeof(JobReader::buffer);
    struct Row {
        const char* name;
        std::string head;   // the bytes before the padding
        std::size_t start;  // where the cut token starts in the file
        std::string token;  // the cut token
        std::string tail;
        LoadStatus status;
        std::string pattern;
        std::vector<std::string> words;
    };
    const std::string w29(29, 'w');
    const Row rows[] = {
        {"pattern", "", kBuffer - 2, "a*c", " 1 abc", LoadStatus::ok, "a*c", {"abc"}},
        {"word", "a*c 2 ", kBuffer - 1, "abc", " ac", LoadStatus::ok, "a*c", {"abc", "ac"}},
        {"word of 29 bytes", "* 1 ", kBuffer - 10, w29, "", LoadStatus::ok, "*", {w29}},
        {"word of 30 bytes",
         "* 1 ",
         kBuffer - 10,
         w29 + "w",
         "",
         LoadStatus::word_too_long,
         "",
         {}},
        {"word ends at the cut", "* 1 ", kBuffer - 3, "abc", " x", LoadStatus::ok, "*", {"abc"}},
        // The count 12 with two words: a count read short takes "2" as
        // the first word.
        {"count across the cut",
         "p ",
         kBuffer - 1,
         "12",
         " a b",
         LoadStatus::ok,
         "p",
         {"a", "b", ""}},
        {"count ends at the cut",
         "p ",
         kBuffer - 2,
         "12",
         " a b",
         LoadStatus::ok,
         "p",
         {"a", "b", ""}},
        {"sign at the cut", "p ", kBuffer - 1, "+2", " a b", LoadStatus::ok, "p", {"a", "b"}},
        // 0x1A ends the input for good, even where the file goes on past
        // the first buffer.
        {"0x1A, then words past the buffer",
         "* 3 ab\x1A",
         kBuffer + 1,
         "cd",
         " ef",
         LoadStatus::ok,
         "*",
         {"ab", "", ""}},
    };
    for (const Row& row : rows) {
        const std::string input =
            row.head + std::string(row.start - row.head.size(), '\n') + row.token + row.tail;
        FilterState state{};
        const LoadResult result = load_file(input, state);
        ASSERT_EQ(result.status, row.status) << row.name;
        if (row.status != LoadStatus::ok) {
            continue;
        }
        EXPECT_EQ(std::string(state.pattern), row.pattern) << row.name;
        for (std::size_t i = 0; i < row.words.size(); ++i) {
            EXPECT_EQ(std::string(state.words[i]), row.words[i]) << row.name << ", word " << i;
        }
    }
}

#ifndef _WIN32
// A job from a pipe is taken as its writer sends it: a read that returns
// part of the job is not its end. The pieces cut the count and a word.
TEST(LoadInput, TakesAJobFromAPipeAsItComes) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    const fs::path folder = make_own_folder();
    fs::current_path(folder);
    // A reader that stops early must fail the checks below, not kill the
    // test with SIGPIPE.
    (void)std::signal(SIGPIPE, SIG_IGN);
    FilterState state{};
    LoadResult result{};
    if (mkfifo(INPUT_FILE_NAME, S_IRUSR | S_IWUSR) == 0) {
        std::thread writer([] {
            const int fd = open(INPUT_FILE_NAME, O_WRONLY);  // waits for the reader
            for (const std::string piece : {"a*c 1", "2 ab", "c xyz ac\n"}) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                EXPECT_EQ(write(fd, piece.data(), piece.size()),
                          static_cast<ssize_t>(piece.size()));
            }
            EXPECT_EQ(close(fd), 0);
        });
        result = load_input(state);
        writer.join();
    } else {
        ADD_FAILURE() << "mkfifo failed";
    }
    fs::current_path(previous);
    fs::remove_all(folder);
    ASSERT_EQ(result.status, LoadStatus::ok);
    EXPECT_STREQ(state.pattern, "a*c");
    EXPECT_EQ(state.word_count, 12);
    EXPECT_STREQ(state.words[0], "abc");
    EXPECT_STREQ(state.words[1], "xyz");
    EXPECT_STREQ(state.words[2], "ac");
    EXPECT_STREQ(state.words[3], "");
}
#endif

}  // namespace
}  // namespace wordfilter
