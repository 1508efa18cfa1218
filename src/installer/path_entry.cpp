#include "installer/path_entry.h"

#include <algorithm>

namespace wordfilter {
namespace {

// upper is c in upper case, as Windows compares file names: ASCII and
// Latin-1 letters; any other character as it is.
char16_t upper(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return static_cast<char16_t>(c - u'a' + u'A');
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    return c;
}

// folder_name is entry without surrounding double quotes and trailing
// backslashes; a drive's root ("C:\") keeps its backslash.
std::u16string_view folder_name(std::u16string_view entry) {
    if (entry.size() >= 2 && entry.front() == u'"' && entry.back() == u'"') {
        entry = entry.substr(1, entry.size() - 2);
    }
    while (entry.size() > 1 && entry.back() == u'\\' && entry[entry.size() - 2] != u':') {
        entry.remove_suffix(1);
    }
    return entry;
}

// entry_end is where the entry of path that begins at begin ends: at the
// next ';', or at the end of path.
std::size_t entry_end(std::u16string_view path, std::size_t begin) {
    return std::min(path.find(u';', begin), path.size());
}

// find_entry is where the first entry of path that is folder begins, or
// npos if no entry is.
std::size_t find_entry(std::u16string_view path, std::u16string_view folder) {
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = entry_end(path, begin);
        if (same_folder(path.substr(begin, end - begin), folder)) {
            return begin;
        }
        begin = end + 1;
    }
    return std::u16string_view::npos;
}

}  // namespace

bool same_folder(std::u16string_view a, std::u16string_view b) {
    a = folder_name(a);
    b = folder_name(b);
    if (a.empty() || a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

bool fits_in_path(std::u16string_view path, std::u16string_view appended) {
    return path.size() + appended.size() <= PATH_MAX_CHARACTERS;
}

std::u16string entry_to_append(std::u16string_view path, std::u16string_view folder) {
    if (find_entry(path, folder) != std::u16string_view::npos) {
        return {};
    }
    std::u16string appended;
    if (!path.empty() && path.back() != u';') {
        appended += u';';
    }
    appended += folder;
    return appended;
}

std::u16string without_entry(std::u16string_view path, std::u16string_view folder,
                             std::u16string_view appended) {
    std::u16string result(path);
    if (appended.empty()) {
        return result;
    }
    // The suffix, if it stands alone: after a ';' or at the start.
    if (path.size() >= appended.size() && path.substr(path.size() - appended.size()) == appended) {
        std::size_t start = path.size() - appended.size();
        if (appended.front() == u';' || start == 0 || path[start - 1] == u';') {
            result.erase(start);
            return result;
        }
    }
    std::size_t begin = find_entry(path, folder);
    if (begin == std::u16string_view::npos) {
        return result;
    }
    std::size_t end = entry_end(path, begin);
    if (end < path.size()) {
        result.erase(begin, end + 1 - begin);
    } else if (begin > 0) {
        result.erase(begin - 1, end - begin + 1);
    } else {
        result.clear();
    }
    return result;
}

}  // namespace wordfilter
