// The job read through the file path: the descriptor, refill and the
// reader's buffer, fed from a socket in reads of planned sizes,
// must give what the job read from memory gives, and what the model of
// the reader gives.
#ifndef WORDFILTER_FUZZ_FILE_READ_CHECK_H
#define WORDFILTER_FUZZ_FILE_READ_CHECK_H

#include <cstddef>
#include <string>

namespace wordfilter {

// How the file path gets a job: the reads that the reader's descriptor
// returns, each exactly as long as planned.
struct ReadPlan {
    // When set, the first read fills the reader's whole buffer: whitespace
    // (which changes nothing in a job) and then the first into_job bytes
    // of the job, so that the buffer's edge falls there.
    bool at_edge;
    std::size_t into_job;  // 0 to 31
    // The sizes of the reads that follow, 1 to 256 bytes, taken in turn for
    // the first CUT_READS reads; later reads take what is left, a buffer
    // at a time.
    std::size_t cuts[4];
    std::size_t cut_count;  // 1 to 4
};
constexpr std::size_t CUT_READS = 64;

// plan_from reads a plan from the last bytes of a job, which a reader
// most often never reaches: the last byte m sets at_edge (bit 7), into_job
// (bits 2 to 6) and the number of cuts less 1 (bits 0 and 1); each byte
// before it gives one cut, its value plus 1. A job too short for them
// reads one byte at a time.
ReadPlan plan_from(const unsigned char* data, std::size_t size);

// What the reader took from its descriptor: the reads that returned
// bytes, and the bytes, the whitespace of an edge plan included. More
// bytes than the reader's buffer holds means the job was read across
// its edge.
struct FileReads {
    std::size_t reads;
    std::size_t bytes;
};

// check_file_read reads the job held in data[0, size) from memory, and
// through the file path from a socket that returns the reads of plan;
// both must give the same outcome and state, without a read error (the
// job read from memory is held to the model of the reader by the whole
// run's check). taken, when given, receives what the file path read.
std::string check_file_read(const unsigned char* data, std::size_t size, const ReadPlan& plan,
                            FileReads* taken = nullptr);

}  // namespace wordfilter

#endif
