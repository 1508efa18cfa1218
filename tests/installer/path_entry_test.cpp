#include "installer/path_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wordfilter {
namespace {

// narrow shows UTF-16 text of ASCII in a failure message.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

const std::u16string FOLDER = u"C:\\Program Files\\wordfilter";

// One install and uninstall: the Path found at the install, what it
// appends, the Path found at the uninstall (after the user's changes) and
// what the uninstall leaves.
struct PathCase {
    const char* name;
    std::u16string installed_over;
    std::u16string appended;
    std::u16string uninstalled_from;
    std::u16string left;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    return out << c.name;
}

class PathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathTable, AppendsOnlyItsEntryAndTakesOutOnlyThat) {
    const PathCase& c = GetParam();
    std::u16string appended = entry_to_append(c.installed_over, FOLDER);
    EXPECT_EQ(appended, c.appended) << narrow(appended);
    std::u16string left = without_entry(c.uninstalled_from, FOLDER, appended);
    EXPECT_EQ(left, c.left) << narrow(left);
}

const std::u16string SYSTEM = u"%SystemRoot%\\system32;%SystemRoot%;C:\\Tools";
const std::u16string LONG_PATH = std::u16string(5000 - 9, u'x') + u";C:\\Tools";

INSTANTIATE_TEST_SUITE_P(
    Path, PathTable,
    ::testing::Values(
        PathCase{"no Path", u"", FOLDER, FOLDER, u""},
        PathCase{"short", u"C:\\A", u";" + FOLDER, u"C:\\A;" + FOLDER, u"C:\\A"},
        PathCase{"variables kept", SYSTEM, u";" + FOLDER, SYSTEM + u";" + FOLDER, SYSTEM},
        PathCase{"5,000 characters", LONG_PATH, u";" + FOLDER, LONG_PATH + u";" + FOLDER,
                 LONG_PATH},
        PathCase{"trailing ';' gets no second", u"C:\\A;", FOLDER, u"C:\\A;" + FOLDER, u"C:\\A;"},
        PathCase{"empty entries kept", u"C:\\A;;C:\\B", u";" + FOLDER, u"C:\\A;;C:\\B;" + FOLDER,
                 u"C:\\A;;C:\\B"},
        PathCase{"already there", u"C:\\A;" + FOLDER + u";C:\\B", u"",
                 u"C:\\A;" + FOLDER + u";C:\\B", u"C:\\A;" + FOLDER + u";C:\\B"},
        PathCase{"already there, other case", u"c:\\program files\\WORDFILTER", u"",
                 u"c:\\program files\\WORDFILTER", u"c:\\program files\\WORDFILTER"},
        PathCase{"already there, trailing backslash", u"C:\\A;" + FOLDER + u"\\", u"",
                 u"C:\\A;" + FOLDER + u"\\", u"C:\\A;" + FOLDER + u"\\"},
        PathCase{"already there, quoted", u"\"" + FOLDER + u"\"", u"", u"\"" + FOLDER + u"\"",
                 u"\"" + FOLDER + u"\""},
        PathCase{"entry added by the user after it", u"C:\\A", u";" + FOLDER,
                 u"C:\\A;" + FOLDER + u";C:\\New", u"C:\\A;C:\\New"},
        PathCase{"entry moved to the front", u"C:\\A", u";" + FOLDER, FOLDER + u";C:\\A", u"C:\\A"},
        PathCase{"entry moved, other case", u"C:\\A;C:\\B", u";" + FOLDER,
                 u"C:\\A;c:\\PROGRAM FILES\\wordfilter\\;C:\\B", u"C:\\A;C:\\B"},
        PathCase{"entry gone", u"C:\\A", u";" + FOLDER, u"C:\\A;C:\\B", u"C:\\A;C:\\B"},
        PathCase{"suffix not an entry of its own", u"C:\\A;", FOLDER,
                 u"C:\\AC:\\Program Files\\wordfilter", u"C:\\AC:\\Program Files\\wordfilter"},
        PathCase{"a longer folder is another", u"C:\\A", u";" + FOLDER, u"C:\\A;" + FOLDER + u"2",
                 u"C:\\A;" + FOLDER + u"2"},
        PathCase{"one entry only, then others", u"", FOLDER, FOLDER + u";C:\\B", u"C:\\B"}));

TEST(SameFolder, AsWindowsComparesFolders) {
    EXPECT_TRUE(same_folder(u"C:\\Tools", u"c:\\TOOLS\\"));
    EXPECT_TRUE(same_folder(u"C:\\Tools\\\\", u"\"C:\\Tools\""));
    EXPECT_TRUE(same_folder(u"C:\\\u00e9t\u00e9", u"C:\\\u00c9T\u00c9"));
    EXPECT_TRUE(same_folder(u"C:\\", u"c:\\"));
    EXPECT_FALSE(same_folder(u"C:\\", u"C:"));
    EXPECT_FALSE(same_folder(u"C:\\Tools", u"C:\\Tool"));
    EXPECT_FALSE(same_folder(u"", u""));
    EXPECT_FALSE(same_folder(u"%ProgramFiles%\\wordfilter", FOLDER));
}

}  // namespace
}  // namespace wordfilter
