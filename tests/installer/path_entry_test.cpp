#include "installer/path_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "installer/path_cases.h"

namespace wordfilter {

// A case shows as its name.
std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    return out << c.name;
}

namespace {

// narrow shows UTF-16 text of ASCII in a failure message.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

class PathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathTable, AppendsOnlyItsEntryAndTakesOutOnlyThat) {
    const PathCase& c = GetParam();
    std::u16string appended = entry_to_append(c.installed_over, PATH_CASE_FOLDER);
    EXPECT_EQ(appended, c.appended) << narrow(appended);
    std::u16string left = without_entry(c.uninstalled_from, PATH_CASE_FOLDER, appended);
    EXPECT_EQ(left, c.left) << narrow(left);
    EXPECT_TRUE(check_path_case(c));
}

INSTANTIATE_TEST_SUITE_P(Path, PathTable, ::testing::ValuesIn(path_cases()));

TEST(SameFolder, AsWindowsComparesFolders) {
    EXPECT_TRUE(same_folder(u"C:\\Tools", u"c:\\TOOLS\\"));
    EXPECT_TRUE(same_folder(u"C:\\Tools\\\\", u"\"C:\\Tools\""));
    EXPECT_TRUE(same_folder(u"C:\\\u00e9t\u00e9", u"C:\\\u00c9T\u00c9"));
    EXPECT_TRUE(same_folder(u"C:\\", u"c:\\"));
    EXPECT_FALSE(same_folder(u"C:\\", u"C:"));
    EXPECT_FALSE(same_folder(u"C:\\Tools", u"C:\\Tool"));
    EXPECT_FALSE(same_folder(u"C:\\Tools", u"C:\\Toolz"));
    // Latin-1's ÿ folds to Ÿ, outside Latin-1; ÷ and × are no letters.
    EXPECT_TRUE(same_folder(u"C:\\\u00ff", u"C:\\\u0178"));
    EXPECT_FALSE(same_folder(u"C:\\\u00f7", u"C:\\\u00d7"));
    // A quote at one end only is part of the name.
    EXPECT_FALSE(same_folder(u"\"C:\\Tools", u"C:\\Tools"));
    EXPECT_FALSE(same_folder(u"C:\\Tools\"", u"C:\\Tools"));
    EXPECT_FALSE(same_folder(u"", u""));
    EXPECT_FALSE(same_folder(u"%ProgramFiles%\\wordfilter", PATH_CASE_FOLDER));
}

}  // namespace
}  // namespace wordfilter
