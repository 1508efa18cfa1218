// Faults injected into the C library calls through which the program
// meets the system. A test binary linked with syscall_faults.cpp and
// -Wl,--wrap=open,--wrap=__open_2,--wrap=read,--wrap=fopen sends every
// call of those three from its objects (the program's included, open's
// fortified form too) through the wrappers there, which pass the call on
// unless a fault is planned for it.
#ifndef WORDFILTER_TESTS_FAULTS_SYSCALL_FAULTS_H
#define WORDFILTER_TESTS_FAULTS_SYSCALL_FAULTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wordfilter::faults {

// What the next call of read does: fail with an errno (0 for a failure
// that leaves errno 0), or pass, returning at most most bytes.
struct ReadStep {
    bool fails;
    int error;
    std::size_t most;
};

constexpr ReadStep fail_read(int error) {
    return ReadStep{true, error, 0};
}

constexpr ReadStep cut_read(std::size_t most) {
    return ReadStep{false, 0, most};
}

constexpr ReadStep pass_read() {
    return ReadStep{false, 0, SIZE_MAX};
}

// Plans the next reads, one step each, and starts recording what every
// read returns; each read past the steps does what after says (by
// default, it passes whole).
void plan_reads(std::vector<ReadStep> steps, ReadStep after = pass_read());

// What each read returned since plan_reads: a size, or -1.
std::vector<long> read_results();

// Plans failures for the next calls of open or fopen on path, one errno
// each (0 for a failure that leaves errno 0); later calls pass. Calls
// on other paths always pass.
void fail_opens(const std::string& path, std::vector<int> errors);

// How many calls of open or fopen were made on path since fail_opens.
int open_calls(const std::string& path);

// Forgets every plan and record: every call passes again.
void clear();

}  // namespace wordfilter::faults

#endif
