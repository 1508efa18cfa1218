// The edit that the installer makes to the Path environment variable, on
// its text as the registry holds it (UTF-16), apart from the registry:
// one entry appended, and later that one entry taken out, every other
// character of Path left as it is.
#ifndef WORDFILTER_INSTALLER_PATH_ENTRY_H
#define WORDFILTER_INSTALLER_PATH_ENTRY_H

#include <cstddef>
#include <string>
#include <string_view>

namespace wordfilter {

// The longest value Windows takes for an environment variable, in
// characters, without the terminating NUL.
constexpr std::size_t PATH_MAX_CHARACTERS = 32767;

// same_folder tells whether Windows takes the Path entries a and b for
// the same folder: letters compared without regard to case (those of
// ASCII and Latin-1; others as written), surrounding double quotes and
// trailing backslashes ignored ("C:\" keeps its own).
bool same_folder(std::u16string_view a, std::u16string_view b);

// entry_to_append is what adding folder to path appends to it: nothing if
// an entry of path is already that folder, else folder, after a ';' unless
// path is empty or already ends in one. The installer records it, so that
// the uninstaller can take out exactly what it put in.
std::u16string entry_to_append(std::u16string_view path, std::u16string_view folder);

// fits_in_path tells whether path with appended after it is within
// PATH_MAX_CHARACTERS; a longer value is refused, never cut.
bool fits_in_path(std::u16string_view path, std::u16string_view appended);

// without_entry is path without what the install appended (appended, as
// entry_to_append gave it for folder): that suffix when path still ends
// with it, else the first entry that is folder wherever it now stands
// (with one ';' beside it), else path as it is. An empty appended (the
// install added nothing) leaves path as it is.
std::u16string without_entry(std::u16string_view path, std::u16string_view folder,
                             std::u16string_view appended);

}  // namespace wordfilter

#endif
