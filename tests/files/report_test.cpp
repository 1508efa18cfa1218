/*
 * Tests write_report, which writes the count of matches and then each match, every line ended by
 * CR LF, to the report file and to a console stream. The completion message goes to the console
 * only when the file took the whole report. Each case builds its state with with_matches, reads
 * files back by name through file_contents, and reads consoles through everything_in. Failing
 * files come from a cookie stream over a FailingSink or from /dev/full, and what write_report
 * prints to standard error is captured and compared with the error it must name. The tests never
 * close the file they pass in: write_report closes it, and a failed close is what it reports in
 * some rows.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/job_files.h"
#include "stream_contents.h"
#include "test_state.h"

#ifndef _WIN32
#include "capture_output.h"
#endif

namespace wordfilter {
namespace {

// Returns "<missing>" instead of failing, so a file that was never created shows up as a mismatch
// in the comparison rather than stopping the test.
std::string file_contents(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return "<missing>";
    }
    std::string bytes = everything_in(file);
    (void)std::fclose(file);  // a file only read from has nothing to lose
    return bytes;
}

// Built from a pointer and a size, so the string holds exactly COMPLETION_MESSAGE_SIZE bytes
// whatever they are, with no reliance on a terminator.
const std::string kMessage(COMPLETION_MESSAGE, COMPLETION_MESSAGE_SIZE);

// The pattern "*" accepts each word, the empty one included, so the returned state's matches are
// words in their given order, with duplicates kept.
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
    // The size is asserted first, so the byte comparison below compares strings of equal length.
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
        // Each word is its three-digit number plus 26 'w', so all words differ in length-29 form:
        // for i = 0 the word is "100" followed by 26 'w'.
        longest.push_back(std::to_string(100 + i) + std::string(26, 'w'));
        longest_lines += longest.back() + "\r\n";
    }
    // Rows cover no words (only the "0" line), an empty word (an empty line), duplicates (each
    // written), and a non-ASCII pair and a lone CR, which are written as they are and not turned
    // into line ends.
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
        // Reopened with "wb" for each row, which truncates what the row before left.
        std::FILE* file = std::fopen(name, "wb");
        std::FILE* console = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_NE(console, nullptr);
        // An open error of 0 goes with a file that opened; on success the status is 0.
        EXPECT_EQ(write_report(state, file, 0, console), 0) << row.lines;
        EXPECT_EQ(file_contents(name), row.lines);
        // The console gets the same bytes as the file, then the message, because the file took the
        // whole report.
        EXPECT_EQ(everything_in(console), row.lines + kMessage) << row.lines;
        EXPECT_EQ(std::fclose(console), 0);
    }
    // Removing the file also checks that the last row left it on disk.
    EXPECT_EQ(std::remove(name), 0);
}

TEST(WriteReport, WithoutAFileShowsTheWordsButNotTheMessage) {
    const FilterState state = with_matches({"abc", "ac"});
    std::FILE* console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    // A null file with a nonzero open error: the report still reaches the console, but the status
    // is -1 and the message is withheld.
    EXPECT_EQ(write_report(state, nullptr, 21, console), -1);
    EXPECT_EQ(everything_in(console), "2\r\nabc\r\nac\r\n");
    EXPECT_EQ(std::fclose(console), 0);
}

#ifdef __GLIBC__
// A stream of the test's own whose writes and close fail as asked. A
// failed write leaves errno as asked too, 0 included.
struct FailingSink {
    // Each *_fails flag chooses whether that call fails, and the matching *_error is what errno is
    // set to when it does.
    bool write_fails;
    int write_error;
    bool close_fails;
    int close_error;
};

ssize_t sink_write(void* cookie, const char* /*data*/, size_t size) {
    const auto* sink = static_cast<const FailingSink*>(cookie);
    if (sink->write_fails) {
        errno = sink->write_error;
        // A cookie write that returns 0 reports failure to stdio; errno keeps write_error, even
        // when that is 0.
        return 0;
    }
    return static_cast<ssize_t>(size);
}

int sink_close(void* cookie) {
    const auto* sink = static_cast<const FailingSink*>(cookie);
    if (sink->close_fails) {
        errno = sink->close_error;
        // Returning EOF from the close call makes fclose fail with errno left as close_error.
        return EOF;
    }
    return 0;
}

// Opens a stream on sink, unbuffered so that a failing write fails fwrite
// itself, or buffered so that it fails only when fclose flushes.
std::FILE* open_sink(FailingSink* sink, bool buffered) {
    // Zeroed so the read and seek calls stay null; only writing and closing are used.
    cookie_io_functions_t calls{};
    calls.write = sink_write;
    calls.close = sink_close;
    std::FILE* stream = fopencookie(sink, "wb", calls);
    if (stream != nullptr && !buffered) {
        EXPECT_EQ(std::setvbuf(stream, nullptr, _IONBF, 0), 0);
    }
    return stream;
}

// /dev/full, on which every write fails with ENOSPC.
std::FILE* open_full_disk(bool buffered) {
    std::FILE* stream = std::fopen("/dev/full", "wb");
    if (stream != nullptr && !buffered) {
        EXPECT_EQ(std::setvbuf(stream, nullptr, _IONBF, 0), 0);
    }
    return stream;
}

// A file that cannot take the report: write_report fails, standard error
// names the first failure (EIO when nothing named one), and the console
// gets the report without the message.
TEST(WriteReport, NamesTheFirstFailureOfTheFile) {
    struct Row {
        const char* name;
        bool full_disk;  // /dev/full rather than sink
        FailingSink sink;
        bool buffered;
        int reported;
    };
    // The "write and close fail" row shows that the first failure wins: the unbuffered write fails
    // with EFBIG, then close fails with EBADF, and EFBIG is named. Rows whose errno is 0 expect
    // EIO.
    const Row rows[] = {
        {"write to a full disk", true, {}, false, ENOSPC},
        {"flush at close to a full disk", true, {}, true, ENOSPC},
        {"write fails", false, {true, EFBIG, false, 0}, false, EFBIG},
        {"write fails without errno", false, {true, 0, false, 0}, false, EIO},
        {"flush at close fails", false, {true, EFBIG, false, 0}, true, EFBIG},
        {"close fails", false, {false, 0, true, EDQUOT}, true, EDQUOT},
        {"close fails without errno", false, {false, 0, true, 0}, true, EIO},
        {"write and close fail", false, {true, EFBIG, true, EBADF}, false, EFBIG},
    };
    const FilterState state = with_matches({"abc", "ac"});
    for (const Row& row : rows) {
        // A non-const copy for the cookie pointer, since rows is const. It lives until
        // write_report closes the stream within this iteration.
        FailingSink sink = row.sink;
        std::FILE* file =
            row.full_disk ? open_full_disk(row.buffered) : open_sink(&sink, row.buffered);
        std::FILE* console = std::tmpfile();
        ASSERT_NE(file, nullptr) << row.name;
        ASSERT_NE(console, nullptr) << row.name;
        int status = 0;
        const std::string said =
            capture_output(stderr, [&] { status = write_report(state, file, 0, console); });
        EXPECT_EQ(status, -1) << row.name;
        EXPECT_EQ(said,
                  std::string("wordfilter: Output.txt: ") + std::strerror(row.reported) + "\n")
            << row.name;
        // Whatever the file does, the console gets the whole report but not the message.
        EXPECT_EQ(everything_in(console), "2\r\nabc\r\nac\r\n") << row.name;
        EXPECT_EQ(std::fclose(console), 0);
    }
}
#endif

#ifndef _WIN32
// Without a file, standard error names why it could not be created, or
// EIO when nothing says why.
TEST(WriteReport, WithoutAFileNamesWhyOrEio) {
    const FilterState state = with_matches({"abc"});
    const int rows[][2] = {{EACCES, EACCES}, {0, EIO}};  // open_error, errno named
    for (const auto& row : rows) {
        std::FILE* console = std::tmpfile();
        ASSERT_NE(console, nullptr);
        int status = 0;
        const std::string said =
            capture_output(stderr, [&] { status = write_report(state, nullptr, row[0], console); });
        EXPECT_EQ(status, -1) << row[0];
        EXPECT_EQ(said, std::string("wordfilter: Output.txt: ") + std::strerror(row[1]) + "\n");
        EXPECT_EQ(std::fclose(console), 0);
    }
}
#endif

}  // namespace
}  // namespace wordfilter
