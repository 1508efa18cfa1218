// Reading a job when the system's calls fail or are interrupted, with
// faults injected into open and read (faults/syscall_faults.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "capture_output.h"
#include "faults/syscall_faults.h"
#include "files/job_files.h"
#include "job_folder.h"

namespace wordfilter {
namespace {

using faults::cut_read;
using faults::fail_read;
using faults::ReadStep;

struct FaultCase {
    const char* name;
    std::string input;
    std::vector<int> open_errors;  // failures of the opens of Input.txt
    int opens;                     // the opens of Input.txt made
    std::vector<ReadStep> reads;   // what the reads do, in order
    LoadStatus status;
    int error;
    std::string pattern;
    std::int32_t count;
    std::vector<std::string> words;
    std::vector<long> read_results;  // what each read returned
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << c.name;
}

const std::string kJob = "a*c 2 abc ac\n";  // 13 bytes; "\n" ends the last word

const FaultCase kCases[] = {
    {"open interrupted twice",
     kJob,
     {EINTR, EINTR},
     3,
     {},
     LoadStatus::ok,
     0,
     "a*c",
     2,
     {"abc", "ac"},
     {13}},
    {"read interrupted twice",
     kJob,
     {},
     1,
     {fail_read(EINTR), fail_read(EINTR)},
     LoadStatus::ok,
     0,
     "a*c",
     2,
     {"abc", "ac"},
     {-1, -1, 13}},
    {"reads cut inside tokens and interrupted",
     kJob,
     {},
     1,
     {cut_read(2), fail_read(EINTR), cut_read(5), cut_read(1)},
     LoadStatus::ok,
     0,
     "a*c",
     2,
     {"abc", "ac"},
     {2, -1, 5, 1, 5}},
    {"one byte a read",
     kJob,
     {},
     1,
     std::vector<ReadStep>(13, cut_read(1)),
     LoadStatus::ok,
     0,
     "a*c",
     2,
     {"abc", "ac"},
     std::vector<long>(13, 1)},
    {"open fails", kJob, {EACCES}, 1, {}, LoadStatus::open_failed, EACCES, "", 0, {}, {}},
    {"open fails without errno", kJob, {0}, 1, {}, LoadStatus::open_failed, EIO, "", 0, {}, {}},
    {"read error at the first read",
     kJob,
     {},
     1,
     {fail_read(EIO)},
     LoadStatus::read_failed,
     EIO,
     "",
     0,
     {},
     {-1}},
    // What came before the error is not taken for a job, and nothing is
    // read after it.
    {"read error after part of the job",
     kJob,
     {},
     1,
     {cut_read(7), fail_read(EIO)},
     LoadStatus::read_failed,
     EIO,
     "",
     0,
     {},
     {7, -1}},
    {"read error without errno",
     kJob,
     {},
     1,
     {cut_read(7), fail_read(0)},
     LoadStatus::read_failed,
     EIO,
     "",
     0,
     {},
     {7, -1}},
    // The count 101 ends where the read fails: the read error outranks
    // the refusal of the count.
    {"read error outranks a count too large",
     "p 101 a\n",
     {},
     1,
     {cut_read(5), fail_read(EIO)},
     LoadStatus::read_failed,
     EIO,
     "",
     0,
     {},
     {5, -1}},
    // The end of the file is read once: the words it leaves missing make
    // no read of their own.
    {"too few words", "p 3 a", {}, 1, {}, LoadStatus::ok, 0, "p", 3, {"a", "", ""}, {5, 0}},
    // The count ends with the file, one byte into the second read; the
    // first read left a digit just past that byte in the buffer, which
    // is not part of the file.
    {"a count that ends with the file",
     "p9 3",
     {},
     1,
     {cut_read(3)},
     LoadStatus::ok,
     0,
     "p9",
     3,
     {"", "", ""},
     {3, 1, 0}},
};

class LoadFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    void TearDown() override {
        faults::clear();
    }
};

TEST_P(LoadFaults, ReportsOrRidesOutTheFault) {
    const FaultCase& c = GetParam();
    const JobFolder folder;
    ASSERT_TRUE(write_file(INPUT_FILE_NAME, c.input));
    faults::fail_opens(INPUT_FILE_NAME, c.open_errors);
    faults::plan_reads(c.reads);
    FilterState state{};
    const LoadResult result = load_input(state);
    EXPECT_EQ(faults::open_calls(INPUT_FILE_NAME), c.opens) << c;
    EXPECT_EQ(faults::read_results(), c.read_results) << c;
    ASSERT_EQ(result.status, c.status) << c;
    EXPECT_EQ(result.error, c.error) << c << ": " << std::strerror(result.error);
    if (c.status != LoadStatus::ok) {
        return;
    }
    EXPECT_EQ(std::string(state.pattern), c.pattern) << c;
    EXPECT_EQ(state.word_count, c.count) << c;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        EXPECT_EQ(std::string(state.words[i]), c.words[i]) << c << ", word " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaults, ::testing::ValuesIn(kCases));

// A job from a pipe whose writer stays open, so that no read ever meets
// its end. The whole job waits in the pipe before the reader starts, and
// the reads take it in the pieces given: a read that returns part of the
// job, a single byte even, is not its end. Every read after the pieces
// fails with EAGAIN, as a read of the empty pipe that must not wait: a
// reader that asks for a byte after the one that ends its last word (or
// its count, when it announces none) fails the test instead of hanging.
struct PipeCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string pattern;
    std::int32_t count;
    std::vector<std::string> words;  // the stored texts of the slots read
};

std::ostream& operator<<(std::ostream& out, const PipeCase& c) {
    return out << c.name;
}

std::vector<std::string> one_byte_pieces(const std::string& job) {
    std::vector<std::string> pieces(job.size());
    std::transform(job.begin(), job.end(), pieces.begin(),
                   [](char byte) { return std::string(1, byte); });
    return pieces;
}

const PipeCase kPipeCases[] = {
    {"pieces cut the count and a word",
     {"a*c 1", "2 ab", "c d e f g h i j k l m n\n"},
     "a*c",
     12,
     {"abc", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", ""}},
    {"one byte a read", one_byte_pieces("a*c 2 abc ac\n"), "a*c", 2, {"abc", "ac", ""}},
    {"NUL bytes one at a time",
     one_byte_pieces(std::string("\0* 2 \0a b\n", 10)),
     "",
     2,
     {"", "b", ""}},
    // A job that announces no word ends with the byte after its count.
    {"no word announced", {"a* 0", "\n"}, "a*", 0, {""}},
    {"negative count", one_byte_pieces("a* -3\n"), "a*", -3, {""}},
    // 0x1A ends the job: nothing after it is waited for.
    {"0x1A ends the last word", {"a* 2 ab", "\x1A"}, "a*", 2, {"ab", ""}},
};

class PipeJob : public ::testing::TestWithParam<PipeCase> {
protected:
    void TearDown() override {
        faults::clear();
    }
};

// Makes "Input.txt" in the current folder a pipe that holds job, written
// whole in one write, and that has a writer until the descriptor returned
// is closed; -1 if that failed.
int pipe_holding(const std::string& job) {
    if (job.size() > PIPE_BUF || mkfifo(INPUT_FILE_NAME, S_IRUSR | S_IWUSR) != 0) {
        return -1;
    }
    // Opened for reading and writing, the pipe opens without waiting for
    // a reader.
    const int fd = open(INPUT_FILE_NAME, O_RDWR);
    if (fd == -1) {
        return -1;
    }
    if (write(fd, job.data(), job.size()) != static_cast<ssize_t>(job.size())) {
        (void)close(fd);
        return -1;
    }
    return fd;
}

TEST_P(PipeJob, StopsAtTheByteAfterTheLastWord) {
    const PipeCase& c = GetParam();
    std::string job;
    std::vector<ReadStep> cuts;
    std::vector<long> sizes;
    for (const std::string& piece : c.pieces) {
        job += piece;
        cuts.push_back(cut_read(piece.size()));
        sizes.push_back(static_cast<long>(piece.size()));
    }
    const JobFolder folder;
    const int writer = pipe_holding(job);
    ASSERT_NE(writer, -1) << c << ": " << std::strerror(errno);
    faults::plan_reads(cuts, fail_read(EAGAIN));
    FilterState state{};
    const LoadResult result = load_input(state);
    EXPECT_EQ(close(writer), 0) << c;
    EXPECT_EQ(faults::read_results(), sizes)
        << c << ": a read of -1 at the end is one that would have waited for more";
    ASSERT_EQ(result.status, LoadStatus::ok) << c << ": " << std::strerror(result.error);
    EXPECT_EQ(std::string(state.pattern), c.pattern) << c;
    EXPECT_EQ(state.word_count, c.count) << c;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        EXPECT_EQ(std::string(state.words[i]), c.words[i]) << c << ", word " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, PipeJob, ::testing::ValuesIn(kPipeCases));

// Output.txt that cannot be created: standard output still gets the
// report, without the message, and standard error says why.
TEST(WriteResults, SaysWhyOutputTxtCouldNotBeCreated) {
    struct Row {
        int error;             // errno of the failed fopen
        const char* reported;  // the errno named on standard error
    };
    const Row rows[] = {{EROFS, std::strerror(EROFS)}, {0, std::strerror(EIO)}};
    for (const Row& row : rows) {
        const JobFolder folder;
        FilterState state{};
        state.match_count = 1;
        std::memcpy(state.matches[0], "abc", 4);
        faults::fail_opens(OUTPUT_FILE_NAME, {row.error});
        int status = 0;
        std::string shown;
        const std::string said = capture_output(stderr, [&] {
            shown = capture_output(stdout, [&] { status = write_results(state); });
        });
        faults::clear();
        EXPECT_EQ(status, -1) << row.reported;
        EXPECT_EQ(shown, "1\r\nabc\r\n") << row.reported;
        EXPECT_EQ(said, std::string("wordfilter: Output.txt: ") + row.reported + "\n");
        EXPECT_FALSE(std::filesystem::exists(OUTPUT_FILE_NAME)) << row.reported;
    }
}

}  // namespace
}  // namespace wordfilter
