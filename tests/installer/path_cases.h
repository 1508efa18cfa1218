// The installer's Path edit as a table of installs and uninstalls,
// shared by its GoogleTest test and, where GoogleTest is not built (the
// Windows cross builds), by a plain runner run under Wine.
#ifndef WORDFILTER_TESTS_INSTALLER_PATH_CASES_H
#define WORDFILTER_TESTS_INSTALLER_PATH_CASES_H

#include <string>
#include <string_view>
#include <vector>

#include "installer/path_entry.h"

namespace wordfilter {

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

// The folder that each case installs.
constexpr std::u16string_view PATH_CASE_FOLDER = u"C:\\Program Files\\wordfilter";

// The table.
inline std::vector<PathCase> path_cases() {
    const std::u16string FOLDER(PATH_CASE_FOLDER);
    const std::u16string SYSTEM = u"%SystemRoot%\\system32;%SystemRoot%;C:\\Tools";
    const std::u16string LONG_PATH = std::u16string(5000 - 9, u'x') + u";C:\\Tools";
    return {{"no Path", u"", FOLDER, FOLDER, u""},
            {"short", u"C:\\A", u";" + FOLDER, u"C:\\A;" + FOLDER, u"C:\\A"},
            {"variables kept", SYSTEM, u";" + FOLDER, SYSTEM + u";" + FOLDER, SYSTEM},
            {"5,000 characters", LONG_PATH, u";" + FOLDER, LONG_PATH + u";" + FOLDER, LONG_PATH},
            {"trailing ';' gets no second", u"C:\\A;", FOLDER, u"C:\\A;" + FOLDER, u"C:\\A;"},
            {"empty entries kept", u"C:\\A;;C:\\B", u";" + FOLDER, u"C:\\A;;C:\\B;" + FOLDER,
             u"C:\\A;;C:\\B"},
            {"already there", u"C:\\A;" + FOLDER + u";C:\\B", u"", u"C:\\A;" + FOLDER + u";C:\\B",
             u"C:\\A;" + FOLDER + u";C:\\B"},
            {"already there, other case", u"c:\\program files\\WORDFILTER", u"",
             u"c:\\program files\\WORDFILTER", u"c:\\program files\\WORDFILTER"},
            {"already there, trailing backslash", u"C:\\A;" + FOLDER + u"\\", u"",
             u"C:\\A;" + FOLDER + u"\\", u"C:\\A;" + FOLDER + u"\\"},
            {"already there, quoted", u"\"" + FOLDER + u"\"", u"", u"\"" + FOLDER + u"\"",
             u"\"" + FOLDER + u"\""},
            {"entry added by the user after it", u"C:\\A", u";" + FOLDER,
             u"C:\\A;" + FOLDER + u";C:\\New", u"C:\\A;C:\\New"},
            {"entry moved to the front", u"C:\\A", u";" + FOLDER, FOLDER + u";C:\\A", u"C:\\A"},
            {"entry moved, other case", u"C:\\A;C:\\B", u";" + FOLDER,
             u"C:\\A;c:\\PROGRAM FILES\\wordfilter\\;C:\\B", u"C:\\A;C:\\B"},
            {"entry gone", u"C:\\A", u";" + FOLDER, u"C:\\A;C:\\B", u"C:\\A;C:\\B"},
            {"suffix not an entry of its own", u"C:\\A;", FOLDER,
             u"C:\\AC:\\Program Files\\wordfilter", u"C:\\AC:\\Program Files\\wordfilter"},
            {"a longer folder is another", u"C:\\A", u";" + FOLDER, u"C:\\A;" + FOLDER + u"2",
             u"C:\\A;" + FOLDER + u"2"},
            {"one entry only, then others", u"", FOLDER, FOLDER + u";C:\\B", u"C:\\B"},
            {"entry moved to the end, other case", u"C:\\A;C:\\B", u";" + FOLDER,
             u"C:\\B;C:\\A;c:\\program files\\WORDFILTER", u"C:\\B;C:\\A"},
            {"the entry alone, other case", u"C:\\A", u";" + FOLDER,
             u"c:\\program files\\WORDFILTER", u""}};
}

// check_path_case tells whether entry_to_append and without_entry give
// what the case c expects.
inline bool check_path_case(const PathCase& c) {
    std::u16string appended = entry_to_append(c.installed_over, PATH_CASE_FOLDER);
    return appended == c.appended &&
           without_entry(c.uninstalled_from, PATH_CASE_FOLDER, appended) == c.left;
}

}  // namespace wordfilter

#endif
