#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/job_files.h"
#include "test_state.h"

namespace wordfilter {
namespace {

// Everything in stream from its start.
std::string contents(std::FILE* stream) {
    std::string bytes;
    std::rewind(stream);
    char chunk[512];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        bytes.append(chunk, got);
    }
    return bytes;
}

std::string file_contents(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return "<missing>";
    }
    std::string bytes = contents(file);
    (void)std::fclose(file);  // a file only read from has nothing to lose
    return bytes;
}

const std::string kMessage(COMPLETION_MESSAGE, COMPLETION_MESSAGE_SIZE);

FilterState with_matches(const std::vector<std::string>& words) {
    FilterState state;
    load_job(state, "*", words);
    test_words(state);
    return state;
}

TEST(CompletionMessage, IsTheFortyCp949Bytes) {
    const unsigned char expected[] = {0xB0, 0xE1, 0xB0, 0xFA, 0xB0, 0xAA, 0xC0, 0xBA, 0x20, 0x4F,
                                      0x75, 0x74, 0x70, 0x75, 0x74, 0x2E, 0x74, 0x78, 0x74, 0x20,
                                      0xBF, 0xA1, 0x20, 0xC3, 0xE2, 0xB7, 0xC2, 0xB5, 0xC7, 0xBE,
                                      0xFA, 0xBD, 0xC0, 0xB4, 0xCF, 0xB4, 0xD9, 0x2E, 0x0D, 0x0A};
    ASSERT_EQ(sizeof expected, COMPLETION_MESSAGE_SIZE);
    EXPECT_EQ(kMessage, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(WriteReport, WritesCountAndWordsWithCrLfToBothStreams) {
    struct Row {
        std::vector<std::string> words;
        std::string lines;
    };
    // The longest report: MAX_WORDS words of 29 bytes.
    std::vector<std::string> longest;
    std::string longest_lines = "100\r\n";
    for (int i = 0; i < MAX_WORDS; ++i) {
        longest.push_back(std::to_string(100 + i) + std::string(26, 'w'));
        longest_lines += longest.back() + "\r\n";
    }
    const Row rows[] = {
        {{"abc", "ac"}, "2\r\nabc\r\nac\r\n"},
        {{}, "0\r\n"},
        {{"", "x"}, "2\r\n\r\nx\r\n"},
        {{"dup", "dup"}, "2\r\ndup\r\ndup\r\n"},
        {{"\xB0\xA1", "a\rb"}, "2\r\n\xB0\xA1\r\na\rb\r\n"},
        {longest, longest_lines},
    };
    const char* name = "report_test_output.bin";
    for (const Row& row : rows) {
        const FilterState state = with_matches(row.words);
        std::FILE* file = std::fopen(name, "wb");
        std::FILE* console = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(write_report(state, file, 0, console), 0) << row.lines;
        EXPECT_EQ(file_contents(name), row.lines);
        EXPECT_EQ(contents(console), row.lines + kMessage) << row.lines;
        EXPECT_EQ(std::fclose(console), 0);
    }
    EXPECT_EQ(std::remove(name), 0);
}

TEST(WriteReport, WithoutAFileShowsTheWordsButNotTheMessage) {
    const FilterState state = with_matches({"abc", "ac"});
    std::FILE* console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(write_report(state, nullptr, 21, console), -1);
    EXPECT_EQ(contents(console), "2\r\nabc\r\nac\r\n");
    EXPECT_EQ(std::fclose(console), 0);
}

}  // namespace
}  // namespace wordfilter
