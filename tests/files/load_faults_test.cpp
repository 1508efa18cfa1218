// Reading a job when the system's calls fail or are interrupted, with
// faults injected into open and read (faults/syscall_faults.h).
#include <gtest/gtest.h>

#include <cerrno>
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
     {"abc", "ac"},
     std::vector<long>(13, 1)},
    {"open fails", kJob, {EACCES}, 1, {}, LoadStatus::open_failed, EACCES, "", {}, {}},
    {"open fails without errno", kJob, {0}, 1, {}, LoadStatus::open_failed, EIO, "", {}, {}},
    {"read error at the first read",
     kJob,
     {},
     1,
     {fail_read(EIO)},
     LoadStatus::read_failed,
     EIO,
     "",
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
     {},
     {5, -1}},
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
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        EXPECT_EQ(std::string(state.words[i]), c.words[i]) << c << ", word " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaults, ::testing::ValuesIn(kCases));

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
