#include "files/diagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/job_files.h"

#ifndef _WIN32
#include "capture_output.h"
#endif

// The messages are caught through POSIX descriptors.
#ifndef _WIN32
namespace wordfilter {
namespace {

// A line of at most 255 bytes and its "\n" goes out whole; a longer one
// is cut to its first 255 bytes, wherever the edge falls.
TEST(PrintError, CutsALineLongerThan255Bytes) {
    struct Row {
        const char* what;
        std::string name;
        std::string first;
        std::string second;
    };
    const std::string prefix = "wordfilter: ";  // 12 bytes, then the name and ": "
    const Row rows[] = {
        {"fits exactly", "Input.txt", std::string(232, 'x'), ""},
        {"one byte over", "Input.txt", std::string(233, 'x'), ""},
        {"edge inside the second part", "Input.txt", std::string(200, 'x'), std::string(100, 'y')},
        {"edge inside the name", std::string(300, 'n'), "lost", "lost"},
        {"edge right after the name", std::string(243, 'n'), "lost", ""},
    };
    for (const Row& row : rows) {
        const std::string whole = prefix + row.name + ": " + row.first + row.second;
        const std::string said = capture_output(stderr, [&] {
            print_error(row.name.c_str(), {row.first.c_str(), row.second.c_str()});
        });
        EXPECT_EQ(said, whole.substr(0, 255) + "\n") << row.what;
    }
}

TEST(ReportLoadError, WritesOneLineForEachFailureAndNothingForALoadedJob) {
    struct Row {
        LoadResult result;
        std::string line;
    };
    const Row rows[] = {
        {{LoadStatus::ok, 0, 0}, ""},
        {{LoadStatus::open_failed, ENOENT, 0}, "Input.txt: No such file or directory"},
        {{LoadStatus::read_failed, EIO, 0}, "Input.txt: Input/output error"},
        {{LoadStatus::pattern_too_long, 0, 0}, "Input.txt: pattern is longer than 31 bytes"},
        {{LoadStatus::word_too_long, 0, 100}, "Input.txt: word 100 is longer than 29 bytes"},
        {{LoadStatus::count_too_large, 0, 0}, "Input.txt: count is above the limit of 100 words"},
        // Any int is a LoadStatus; one that names no failure says nothing.
        {{static_cast<LoadStatus>(99), 0, 0}, ""},
    };
    for (const Row& row : rows) {
        const std::string said = capture_output(stderr, [&] { report_load_error(row.result); });
        EXPECT_EQ(said, row.line.empty() ? "" : "wordfilter: " + row.line + "\n") << row.line;
    }
}

}  // namespace
}  // namespace wordfilter
#endif
