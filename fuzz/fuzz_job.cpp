// libFuzzer entry: arbitrary bytes as the contents of "Input.txt", the
// whole job run in memory and read again through the file path in reads
// its last bytes choose, every invariant of check_job checked. A broken
// invariant aborts, which libFuzzer reports as a finding.
//
// With WORDFILTER_FUZZ_READS set in the environment, every input also
// shows on standard error what the file path read of it, and the size of
// the reader's buffer, one line
//   wordfilter reads: READS pieces, BYTES bytes, buffer SIZE bytes
// so that a replay of a run's inputs tells how far they took the reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/job_files.h"
#include "job_check.h"

namespace {

const bool show_reads = std::getenv("WORDFILTER_FUZZ_READS") != nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wordfilter::FileReads taken{};
    const std::string failure = wordfilter::check_job(data, size, &taken);
    if (!failure.empty()) {
        (void)std::fprintf(stderr, "wordfilter invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    if (show_reads) {
        (void)std::fprintf(stderr, "wordfilter reads: %zu pieces, %zu bytes, buffer %zu bytes\n",
                           taken.reads, taken.bytes, sizeof(wordfilter::JobReader::buffer));
    }
    return 0;
}
