#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/job_files.h"
#include "job_folder.h"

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
    // A token that begins with a NUL is there, stored empty.
    {"NUL first in a word", std::string("* 2 \0a b", 8), LoadStatus::ok, "*", 2, {"", "b"}},
    {"NUL first in the pattern", std::string("\0a 1 x", 6), LoadStatus::ok, "", 1, {"x"}},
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

// Runs load_input on input written to "Input.txt" in a fresh folder.
LoadResult load_file(const std::string& input, FilterState& state) {
    const JobFolder folder;
    EXPECT_TRUE(write_file(INPUT_FILE_NAME, input));
    return load_input(state);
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
// The bytes that wait in the pipe whose descriptor is fd, or -1.
int bytes_in_pipe(int fd) {
    int bytes = 0;
    return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Writes pieces one by one into the pipe "Input.txt", each in one write
// (of at most PIPE_BUF bytes, so it arrives whole), and writes the next
// only once the pipe is empty again. Every read of the reader thus
// returns exactly one piece. Stops waiting when reader_done is set: a
// reader that stops early fails the checks, not the wait.
void write_pieces(const std::vector<std::string>& pieces, const std::atomic<bool>& reader_done) {
    const int fd = open(INPUT_FILE_NAME, O_WRONLY);  // waits for the reader
    if (fd == -1) {
        ADD_FAILURE() << "cannot open the pipe for writing";
        return;
    }
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), static_cast<std::size_t>(PIPE_BUF));
        EXPECT_EQ(write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()))
            << piece;
        int waiting = 0;
        while ((waiting = bytes_in_pipe(fd)) > 0 && !reader_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_NE(waiting, -1) << "FIONREAD failed";
    }
    EXPECT_EQ(close(fd), 0);
}

struct PipeCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string pattern;
    std::int32_t count;
    std::vector<std::string> words;  // the stored texts of the slots read
};

std::vector<std::string> one_byte_pieces(const std::string& job) {
    std::vector<std::string> pieces(job.size());
    std::transform(job.begin(), job.end(), pieces.begin(),
                   [](char byte) { return std::string(1, byte); });
    return pieces;
}

// A job from a pipe is taken as its writer sends it: a read that returns
// part of the job, a single byte even, is not its end.
TEST(LoadInput, TakesAJobFromAPipeAsItComes) {
    const PipeCase cases[] = {
        {"pieces cut the count and a word",
         {"a*c 1", "2 ab", "c xyz ac\n"},
         "a*c",
         12,
         {"abc", "xyz", "ac", ""}},
        {"one byte a read", one_byte_pieces("a*c 2 abc ac\n"), "a*c", 2, {"abc", "ac", ""}},
        {"NUL bytes one at a time",
         one_byte_pieces(std::string("\0* 2 \0a b\n", 10)),
         "",
         2,
         {"", "b", ""}},
    };
    // A reader that stops early must fail the checks below, not kill the
    // test with SIGPIPE.
    (void)std::signal(SIGPIPE, SIG_IGN);
    for (const PipeCase& c : cases) {
        const JobFolder folder;
        ASSERT_EQ(mkfifo(INPUT_FILE_NAME, S_IRUSR | S_IWUSR), 0) << c.name;
        std::atomic<bool> reader_done{false};
        std::thread writer(write_pieces, std::cref(c.pieces), std::cref(reader_done));
        FilterState state{};
        const LoadResult result = load_input(state);
        reader_done = true;
        writer.join();
        ASSERT_EQ(result.status, LoadStatus::ok) << c.name;
        EXPECT_EQ(std::string(state.pattern), c.pattern) << c.name;
        EXPECT_EQ(state.word_count, c.count) << c.name;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(std::string(state.words[i]), c.words[i]) << c.name << ", word " << i;
        }
    }
}
#endif

}  // namespace
}  // namespace wordfilter
