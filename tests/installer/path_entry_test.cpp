#include "installer/path_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// Two Path entries and whether Windows takes them for the same folder.
struct FolderPair {
    std::u16string a;
    std::u16string b;
    bool same;
};

std::ostream& operator<<(std::ostream& out, const FolderPair& p) {
    return out << narrow(p.a) << " | " << narrow(p.b) << (p.same ? " same" : " different");
}

class SameFolder : public ::testing::TestWithParam<FolderPair> {};

TEST_P(SameFolder, AsWindowsComparesFolders) {
    const FolderPair& p = GetParam();
    EXPECT_EQ(same_folder(p.a, p.b), p.same);
    EXPECT_EQ(same_folder(p.b, p.a), p.same);
}

const std::vector<FolderPair> FOLDER_PAIRS = {
    FolderPair{u"C:\\Tools", u"c:\\TOOLS\\", true},
    FolderPair{u"C:\\Tools\\\\", u"\"C:\\Tools\"", true},
    FolderPair{u"C:\\Tools", u"C:\\Tool", false},
    FolderPair{u"C:\\Tools", u"C:\\Toolz", false},
    FolderPair{u"D:\\Tools", u"C:\\Tools", false},
    // The ends of the letters that fold: a, z; à to þ but ÷; ÿ to Ÿ,
    // outside Latin-1. The characters beside them stay as they are.
    FolderPair{u"C:\\az", u"C:\\AZ", true},
    FolderPair{u"C:\\`{", u"C:\\@[", false},
    FolderPair{u"C:\\\u00e0\u00fe", u"C:\\\u00c0\u00de", true},
    FolderPair{u"C:\\\u00df", u"C:\\\u00bf", false},
    FolderPair{u"C:\\\u00f7", u"C:\\\u00d7", false},
    FolderPair{u"C:\\\u00ff", u"C:\\\u0178", true},
    FolderPair{u"C:\\\u00ff", u"C:\\\u00df", false},
    // A quote at one end only is part of the name; "" names nothing.
    FolderPair{u"\"C:\\Tools", u"C:\\Tools", false},
    FolderPair{u"C:\\Tools\"", u"C:\\Tools", false},
    FolderPair{u"\"\"", u"\"\"", false},
    // A drive's root keeps its backslash; a lone one is the root of
    // the current drive, and more of them are one.
    FolderPair{u"C:\\", u"c:\\", true},
    FolderPair{u"C:\\", u"C:", false},
    FolderPair{u"\\", u"\\", true},
    FolderPair{u"\\\\", u"\\", true},
    FolderPair{u"\\", u"C:\\", false},
    FolderPair{u"", u"", false},
    FolderPair{u"%ProgramFiles%\\wordfilter", std::u16string(PATH_CASE_FOLDER), false},
};

INSTANTIATE_TEST_SUITE_P(Folders, SameFolder, ::testing::ValuesIn(FOLDER_PAIRS));

// Path with appended after it fits up to the limit Windows sets, and not
// one character more.
TEST(FitsInPath, UpToTheLimitOfWindows) {
    const std::u16string appended = u";" + std::u16string(PATH_CASE_FOLDER);
    const std::u16string at_limit(PATH_MAX_CHARACTERS - appended.size(), u'x');
    EXPECT_TRUE(fits_in_path(at_limit, appended));
    EXPECT_FALSE(fits_in_path(at_limit + u"x", appended));
    EXPECT_TRUE(fits_in_path(u"", std::u16string(32767, u'x')));
    EXPECT_FALSE(fits_in_path(u"", std::u16string(32768, u'x')));
}

}  // namespace
}  // namespace wordfilter
