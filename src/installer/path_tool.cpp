// wordfilter_path, the installer's Path editor (Windows only): the
// installer and the uninstaller run it from their temporary folder.
//
//   wordfilter_path add all|user FOLDER KEY
//   wordfilter_path remove all|user FOLDER KEY
//
// add appends FOLDER to the Path of all users (HKLM) or of this user
// (HKCU) unless it is there, and records under KEY, the installation's
// registration in the same root, what it appended (PathEntry) and
// whether it created Path (PathCreated). remove takes out what KEY
// records (path_entry.h says how) and deletes Path only if the install
// created it and nothing is left. Path is read whole at any length and
// keeps its type (REG_SZ or REG_EXPAND_SZ; any other is refused).
//
// Exit status: 0 Path changed; 1 nothing to change; 2 wrong arguments;
// 3 Path cannot be read whole, or is of another type; 4 the result would
// be longer than Windows allows; 5 a write failed (Path is then as it was).
#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <string>

#include "installer/path_entry.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");

enum Status : int {
    CHANGED = 0,
    UNCHANGED = 1,
    USAGE = 2,
    UNREADABLE = 3,
    TOO_LONG = 4,
    UNWRITABLE = 5,
};

const wchar_t* const SYSTEM_ENVIRONMENT =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t* const USER_ENVIRONMENT = L"Environment";

// report writes "wordfilter_path: WHAT (error CODE)" to standard error.
void report(const char* what, LONG code) {
    (void)std::fprintf(stderr, "wordfilter_path: %s (error %ld)\n", what, static_cast<long>(code));
}

// Key closes a registry key when it goes.
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    Key(Key&&) = delete;
    Key& operator=(Key&&) = delete;
    ~Key() {
        if (handle != nullptr) {
            RegCloseKey(handle);
        }
    }
    HKEY handle = nullptr;
};

// Text is a string value of the registry: whether it exists, its type
// and its text without the terminating NUL.
struct Text {
    bool exists = false;
    DWORD type = REG_EXPAND_SZ;
    std::u16string text;
};

// read_text reads the value name of key whole, at any length, into
// value; a missing value is no error. Refuses (ERROR_INVALID_DATA) a
// value that is not REG_SZ or REG_EXPAND_SZ, or holds a NUL before its
// end.
LONG read_text(HKEY key, const wchar_t* name, Text& value) {
    DWORD size = 0;
    DWORD type = 0;
    LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    // The value may grow between two calls: ask again with its new size.
    for (int attempt = 0; status == ERROR_SUCCESS || status == ERROR_MORE_DATA; ++attempt) {
        if (attempt == 10) {
            return ERROR_MORE_DATA;
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return ERROR_INVALID_DATA;
        }
        value.text.assign(size / sizeof(char16_t) + 1, u'\0');
        DWORD filled = size;
        status = RegQueryValueExW(key, name, nullptr, &type,
                                  reinterpret_cast<BYTE*>(value.text.data()), &filled);
        if (status == ERROR_MORE_DATA) {
            size = filled;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return ERROR_INVALID_DATA;
        }
        if (filled % sizeof(char16_t) != 0) {
            return ERROR_INVALID_DATA;
        }
        value.text.resize(filled / sizeof(char16_t));
        if (!value.text.empty() && value.text.back() == u'\0') {
            value.text.pop_back();
        }
        if (value.text.find(u'\0') != std::u16string::npos) {
            return ERROR_INVALID_DATA;
        }
        value.exists = true;
        value.type = type;
        return ERROR_SUCCESS;
    }
    if (status == ERROR_FILE_NOT_FOUND) {
        value = Text{};
        return ERROR_SUCCESS;
    }
    return status;
}

// write_text writes text, with its terminating NUL, as the value name of
// key, of the given type.
LONG write_text(HKEY key, const wchar_t* name, DWORD type, const std::u16string& text) {
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

// put_back gives Path back as it was, after a failed write of the record.
void put_back(HKEY environment, const Text& path) {
    LONG status = path.exists ? write_text(environment, L"Path", path.type, path.text)
                              : RegDeleteValueW(environment, L"Path");
    if (status != ERROR_SUCCESS) {
        report("Path could not be put back as it was", status);
    }
}

// open_path opens the environment's key environment_name under root
// (made if missing, when make is true) and reads its Path whole; false,
// having said what failed, if it cannot.
bool open_path(HKEY root, const wchar_t* environment_name, bool make, Key& environment,
               Text& path) {
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE;
    LONG status = make ? RegCreateKeyExW(root, environment_name, 0, nullptr, 0, access, nullptr,
                                         &environment.handle, nullptr)
                       : RegOpenKeyExW(root, environment_name, 0, access, &environment.handle);
    if (status != ERROR_SUCCESS) {
        report("the environment's key cannot be opened", status);
        return false;
    }
    status = read_text(environment.handle, L"Path", path);
    if (status != ERROR_SUCCESS) {
        report("Path cannot be read whole", status);
        return false;
    }
    return true;
}

int add(HKEY root, const wchar_t* environment_name, const std::u16string& folder,
        const wchar_t* record_name) {
    Key environment;
    Text path;
    if (!open_path(root, environment_name, true, environment, path)) {
        return UNREADABLE;
    }
    Key record;
    LONG status = RegOpenKeyExW(root, record_name, 0, KEY_SET_VALUE, &record.handle);
    if (status != ERROR_SUCCESS) {
        report("the registration's key cannot be opened", status);
        return UNWRITABLE;
    }
    std::u16string appended = wordfilter::entry_to_append(path.text, folder);
    if (appended.empty()) {
        status = write_text(record.handle, L"PathEntry", REG_SZ, appended);
        if (status != ERROR_SUCCESS) {
            report("the registration cannot be written", status);
            return UNWRITABLE;
        }
        return UNCHANGED;
    }
    if (!wordfilter::fits_in_path(path.text, appended)) {
        report("Path would be longer than 32767 characters", ERROR_BUFFER_OVERFLOW);
        return TOO_LONG;
    }
    status = write_text(environment.handle, L"Path", path.exists ? path.type : REG_EXPAND_SZ,
                        path.text + appended);
    if (status != ERROR_SUCCESS) {
        report("Path cannot be written", status);
        return UNWRITABLE;
    }
    DWORD created = path.exists ? 0 : 1;
    status = write_text(record.handle, L"PathEntry", REG_SZ, appended);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(record.handle, L"PathCreated", 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&created), sizeof created);
    }
    if (status != ERROR_SUCCESS) {
        report("the registration cannot be written", status);
        put_back(environment.handle, path);
        RegDeleteValueW(record.handle, L"PathEntry");
        return UNWRITABLE;
    }
    return CHANGED;
}

int remove(HKEY root, const wchar_t* environment_name, const std::u16string& folder,
           const wchar_t* record_name) {
    Key record;
    LONG status = RegOpenKeyExW(root, record_name, 0, KEY_QUERY_VALUE, &record.handle);
    if (status == ERROR_FILE_NOT_FOUND) {
        return UNCHANGED;
    }
    if (status != ERROR_SUCCESS) {
        report("the registration's key cannot be opened", status);
        return UNREADABLE;
    }
    Text appended;
    status = read_text(record.handle, L"PathEntry", appended);
    if (status != ERROR_SUCCESS) {
        report("the registration cannot be read", status);
        return UNREADABLE;
    }
    if (appended.text.empty()) {
        return UNCHANGED;
    }
    DWORD created = 0;
    DWORD size = sizeof created;
    DWORD type = 0;
    status = RegQueryValueExW(record.handle, L"PathCreated", nullptr, &type,
                              reinterpret_cast<BYTE*>(&created), &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        created = 0;
    } else if (status != ERROR_SUCCESS || type != REG_DWORD) {
        report("the registration cannot be read", status);
        return UNREADABLE;
    }

    Key environment;
    Text path;
    if (!open_path(root, environment_name, false, environment, path)) {
        return UNREADABLE;
    }
    if (!path.exists) {
        return UNCHANGED;
    }
    std::u16string left = wordfilter::without_entry(path.text, folder, appended.text);
    if (left == path.text) {
        return UNCHANGED;
    }
    status = left.empty() && created == 1
                 ? RegDeleteValueW(environment.handle, L"Path")
                 : write_text(environment.handle, L"Path", path.type, left);
    if (status != ERROR_SUCCESS) {
        report("Path cannot be written", status);
        return UNWRITABLE;
    }
    return CHANGED;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        (void)std::fputs("usage: wordfilter_path add|remove all|user FOLDER KEY\n", stderr);
        return USAGE;
    }
    const std::wstring action = argv[1];
    const std::wstring scope = argv[2];
    HKEY root = nullptr;
    const wchar_t* environment = nullptr;
    if (scope == L"all") {
        root = HKEY_LOCAL_MACHINE;
        environment = SYSTEM_ENVIRONMENT;
    } else if (scope == L"user") {
        root = HKEY_CURRENT_USER;
        environment = USER_ENVIRONMENT;
    } else {
        (void)std::fputs("wordfilter_path: the scope is all or user\n", stderr);
        return USAGE;
    }
    const std::wstring folder_text = argv[3];
    const std::u16string folder(folder_text.begin(), folder_text.end());
    if (folder.empty() || folder.find(u';') != std::u16string::npos) {
        (void)std::fputs("wordfilter_path: the folder is empty or holds a ';'\n", stderr);
        return USAGE;
    }
    if (action == L"add") {
        return add(root, environment, folder, argv[4]);
    }
    if (action == L"remove") {
        return remove(root, environment, folder, argv[4]);
    }
    (void)std::fputs("wordfilter_path: the action is add or remove\n", stderr);
    return USAGE;
}

#endif
