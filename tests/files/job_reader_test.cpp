#include <gtest/gtest.h>

#include <cstring>
#include <string>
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

// A count too large to hold: a positive one is refused as above the
// limit, a negative one tests no word, whatever number the reader holds
// it as. The magnitudes pass 2^31 and 2^32, where a count that wrapped
// around would read as a small one or change its sign.
TEST(ReadJob, CountsTooLargeToHold) {
    const char* const magnitudes[] = {"2147483648", "2147483649", "4294967295", "4294967297",
                                      "99999999999999999999"};
    for (const char* magnitude : magnitudes) {
        for (const std::string sign : {"", "+", "-"}) {
            const std::string input = "* " + sign + magnitude + " a b";
            FilterState state{};
            static JobReader reader;
            open_memory_job(reader, reinterpret_cast<const unsigned char*>(input.data()),
                            input.size());
            const LoadResult result = read_job(state, reader);
            if (sign != "-") {
                EXPECT_EQ(result.status, LoadStatus::count_too_large) << input;
                continue;
            }
            ASSERT_EQ(result.status, LoadStatus::ok) << input;
            EXPECT_STREQ(state.words[0], "") << input << ": a word was read";
            test_words(state);  // '*' accepts every word it tests
            EXPECT_EQ(state.match_count, 0) << input << ": a word was tested";
        }
    }
}

// Puts text and its NUL into slot, which has room for both.
void put_text(char* slot, const std::string& text) {
    std::memcpy(slot, text.c_str(), text.size() + 1);
}

// Over a state that already holds texts and a count, every token read is
// stored with its own NUL, and an item that is missing leaves its field
// as it was.
TEST(ReadJob, WritesOnlyTheItemsItFinds) {
    struct Row {
        const char* name;
        std::string input;
        std::string pattern;
        std::int32_t count;
        std::vector<std::string> words;  // slots 0 to 2
    };
    const std::string old0 = "old word 0";
    const std::string old1 = "old word 1";
    const std::string old2 = "old word 2";
    const Row rows[] = {
        {"tokens shorter than the old texts", "ab 1 xyz", "ab", 1, {"xyz", old1, old2}},
        {"missing words", "ab 3 xyz", "ab", 3, {"xyz", old1, old2}},
        {"missing count", "ab x y", "ab", 3, {"x", "y", old2}},
        {"sign without digits", "ab - x", "ab", 3, {"x", old1, old2}},
        {"no token at all", " \n", "old pattern", 3, {old0, old1, old2}},
    };
    for (const Row& row : rows) {
        FilterState state{};
        put_text(state.pattern, "old pattern");
        put_text(state.words[0], old0);
        put_text(state.words[1], old1);
        put_text(state.words[2], old2);
        state.word_count = 3;
        static JobReader reader;
        open_memory_job(reader, reinterpret_cast<const unsigned char*>(row.input.data()),
                        row.input.size());
        ASSERT_EQ(read_job(state, reader).status, LoadStatus::ok) << row.name;
        EXPECT_EQ(std::string(state.pattern), row.pattern) << row.name;
        EXPECT_EQ(state.pattern_end, static_cast<std::int32_t>(row.pattern.size()) - 1) << row.name;
        EXPECT_EQ(state.word_count, row.count) << row.name;
        for (std::size_t i = 0; i < row.words.size(); ++i) {
            EXPECT_EQ(std::string(state.words[i]), row.words[i]) << row.name << ", word " << i;
        }
    }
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

}  // namespace
}  // namespace wordfilter
