// A folder of a test's own, made current while the test runs in it.
#ifndef WORDFILTER_TESTS_JOB_FOLDER_H
#define WORDFILTER_TESTS_JOB_FOLDER_H

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace wordfilter {

// Creates a folder of this run's own in the temporary directory: tests
// that run at the same time (ctest -j, two suites side by side) never
// share one. Creating a folder fails if the name is taken, so a name is
// only ever claimed once.
inline std::filesystem::path make_own_folder() {
    namespace fs = std::filesystem;
    std::random_device random;
    for (;;) {
        fs::path folder =
            fs::temp_directory_path() / ("wordfilter_test_" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            return folder;
        }
        if (error && error != std::errc::file_exists) {
            throw fs::filesystem_error("cannot create a test folder", folder, error);
        }
    }
}

// JobFolder makes a fresh folder current for its lifetime, then goes back
// to the folder that was current and removes it with what it holds.
class JobFolder {
public:
    JobFolder() : previous_(std::filesystem::current_path()), folder_(make_own_folder()) {
        std::filesystem::current_path(folder_);
    }
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;
    JobFolder(JobFolder&&) = delete;
    JobFolder& operator=(JobFolder&&) = delete;
    ~JobFolder() {
        std::error_code error;
        std::filesystem::current_path(previous_, error);
        std::filesystem::remove_all(folder_, error);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

// Writes bytes to the file name in the current folder; false if that
// failed.
inline bool write_file(const char* name, const std::string& bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace wordfilter

#endif
