// libFuzzer entry: arbitrary bytes as the contents of "Input.txt", the
// whole job run in memory and read again through the file path in reads
// its last bytes choose, every invariant of check_job checked. A broken
// invariant aborts, which libFuzzer reports as a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "job_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = wordfilter::check_job(data, size);
    if (!failure.empty()) {
        (void)std::fprintf(stderr, "wordfilter invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
