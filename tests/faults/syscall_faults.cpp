#include "faults/syscall_faults.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <utility>

namespace wordfilter::faults {
namespace {

struct Plan {
    bool recording = false;
    std::deque<ReadStep> reads;
    ReadStep after = pass_read();
    std::vector<long> results;
    std::string open_path;
    std::deque<int> open_errors;
    int open_calls = 0;
};

Plan plan;

// Counts a call of open or fopen on path, and says whether it must fail
// and with what errno.
bool open_fails(const char* path, int* error) {
    if (plan.open_path.empty() || plan.open_path != path) {
        return false;
    }
    ++plan.open_calls;
    if (plan.open_errors.empty()) {
        return false;
    }
    *error = plan.open_errors.front();
    plan.open_errors.pop_front();
    return true;
}

}  // namespace

void plan_reads(std::vector<ReadStep> steps, ReadStep after) {
    plan.reads.assign(steps.begin(), steps.end());
    plan.after = after;
    plan.results.clear();
    plan.recording = true;
}

std::vector<long> read_results() {
    return plan.results;
}

void fail_opens(const std::string& path, std::vector<int> errors) {
    plan.open_path = path;
    plan.open_errors.assign(errors.begin(), errors.end());
    plan.open_calls = 0;
}

int open_calls(const std::string& path) {
    return plan.open_path == path ? plan.open_calls : 0;
}

void clear() {
    plan = Plan{};
}

}  // namespace wordfilter::faults

using wordfilter::faults::plan;

// The names the linker's --wrap option gives the wrapped calls and the
// real ones: reserved identifiers by necessity.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* buffer, size_t size);
std::FILE* __real_fopen(const char* path, const char* mode);
int __real___open_2(const char* path, int flags);

int __wrap_open(const char* path, int flags, ...) {
    unsigned int mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        // clang-tidy's analyzer does not always see the va_start above.
        mode = va_arg(arguments, unsigned int);  // NOLINT(clang-analyzer-valist.Uninitialized)
        va_end(arguments);
    }
    int error = 0;
    if (wordfilter::faults::open_fails(path, &error)) {
        errno = error;
        return -1;
    }
    return __real_open(path, flags, mode);
}

// The fortified C library's open without a mode, which a hardened build
// calls where the flags are not known when compiling.
int __wrap___open_2(const char* path, int flags) {
    int error = 0;
    if (wordfilter::faults::open_fails(path, &error)) {
        errno = error;
        return -1;
    }
    return __real___open_2(path, flags);
}

std::FILE* __wrap_fopen(const char* path, const char* mode) {
    int error = 0;
    if (wordfilter::faults::open_fails(path, &error)) {
        errno = error;
        return nullptr;
    }
    return __real_fopen(path, mode);
}

ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if (!plan.recording) {
        return __real_read(fd, buffer, size);
    }
    wordfilter::faults::ReadStep step = plan.after;
    if (!plan.reads.empty()) {
        step = plan.reads.front();
        plan.reads.pop_front();
    }
    ssize_t got = -1;
    if (step.fails) {
        errno = step.error;
    } else {
        got = __real_read(fd, buffer, step.most < size ? step.most : size);
    }
    const int error = errno;
    plan.results.push_back(got);
    errno = error;
    return got;
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
