#include "file_read_check.h"

#include <sys/socket.h>  // socketpair, send, recv (POSIX)
#include <unistd.h>      // close (POSIX)

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "files/job_files.h"
#include "job_check.h"

namespace wordfilter {

namespace {

// The same job read from memory and through the file path.
FilterState memory_state;
JobReader memory_reader;
FilterState file_state;
JobReader file_reader;
constexpr std::size_t BUFFER_SIZE = sizeof file_reader.buffer;
// Where the reads the reader left behind are taken to.
unsigned char left_behind[BUFFER_SIZE];

// The sizes of the reads that give the stream of total bytes as plan
// says.
std::vector<std::size_t> reads_of(const ReadPlan& plan, std::size_t total) {
    std::vector<std::size_t> reads;
    std::size_t at = 0;
    if (plan.at_edge) {
        reads.push_back(total < BUFFER_SIZE ? total : BUFFER_SIZE);
        at = reads.back();
    }
    for (std::size_t k = 0; at < total; ++k) {
        std::size_t size = k < CUT_READS ? plan.cuts[k % plan.cut_count] : BUFFER_SIZE;
        size = size < total - at ? size : total - at;
        reads.push_back(size);
        at += size;
    }
    return reads;
}

// Sends the pieces of bytes from *next on to fd, one packet each: a
// socket of packets keeps them apart, so that each read returns one.
// flags may ask not to wait for room. Returns the first piece not sent.
std::size_t send_pieces(int fd, const unsigned char* bytes, const std::vector<std::size_t>& pieces,
                        std::size_t next, int flags) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < next; ++k) {
        at += pieces[k];
    }
    for (; next < pieces.size(); ++next) {
        const ssize_t sent = send(fd, bytes + at, pieces[next], flags | MSG_NOSIGNAL);
        if (sent < 0 || static_cast<std::size_t>(sent) != pieces[next]) {
            break;
        }
        at += pieces[next];
    }
    return next;
}

// Sends the pieces from next on, waiting for room, then closes fd.
void send_rest(int fd, const unsigned char* bytes, const std::vector<std::size_t>& pieces,
               std::size_t next) {
    (void)send_pieces(fd, bytes, pieces, next, 0);
    (void)close(fd);  // only written to; the reader sees its end either way
}

// Takes from fd every packet the reader left, until the writer's end
// closes, and counts them in left. Returns "" or what failed.
std::string take_the_rest(int fd, FileReads& left) {
    left = FileReads{};
    for (;;) {
        const ssize_t got = recv(fd, left_behind, sizeof left_behind, 0);
        if (got == 0) {
            return "";  // no piece is empty: this is the writer's end
        }
        if (got < 0 && errno != EINTR) {
            return std::string("recv failed: ") + std::strerror(errno);
        }
        if (got > 0) {
            ++left.reads;
            left.bytes += static_cast<std::size_t>(got);
        }
    }
}

// Whether two states hold the same in every field.
bool same_state(const FilterState& a, const FilterState& b) {
    return std::memcmp(a.pattern, b.pattern, sizeof a.pattern) == 0 &&
           std::memcmp(a.suffix, b.suffix, sizeof a.suffix) == 0 &&
           std::memcmp(a.words, b.words, sizeof a.words) == 0 &&
           std::memcmp(a.current_word, b.current_word, sizeof a.current_word) == 0 &&
           std::memcmp(a.matches, b.matches, sizeof a.matches) == 0 &&
           a.pattern_end == b.pattern_end && a.suffix_pos == b.suffix_pos &&
           a.word_end == b.word_end && a.word_count == b.word_count &&
           a.match_count == b.match_count;
}

std::string describe(const LoadResult& result) {
    return "status " + std::to_string(static_cast<int>(result.status)) + ", error " +
           std::to_string(result.error) + ", word " + std::to_string(result.word);
}

std::string describe(const ReadPlan& plan) {
    std::string text = plan.at_edge ? "edge at byte " + std::to_string(plan.into_job) + ", " : "";
    text += "cuts";
    for (std::size_t k = 0; k < plan.cut_count; ++k) {
        text += " " + std::to_string(plan.cuts[k]);
    }
    return text;
}

// Reads the stream of pieces through the file path into file_state, and
// counts in taken what the reader read. Returns "" or what failed.
std::string read_through_file(const std::vector<unsigned char>& stream,
                              const std::vector<std::size_t>& pieces, LoadResult& result,
                              FileReads& taken) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return std::string("socketpair failed: ") + std::strerror(errno);
    }
    // Most jobs fit in the socket at once; a thread sends what does not.
    const std::size_t queued = send_pieces(ends[1], stream.data(), pieces, 0, MSG_DONTWAIT);
    std::thread writer;
    if (queued < pieces.size()) {
        writer = std::thread(send_rest, ends[1], stream.data(), std::cref(pieces), queued);
    } else {
        (void)close(ends[1]);  // only written to; the reader sees its end either way
    }
    file_state = FilterState{};
    open_descriptor_job(file_reader, ends[0]);
    result = read_job(file_state, file_reader);
    FileReads left{};
    std::string failure = take_the_rest(ends[0], left);
    if (writer.joinable()) {
        writer.join();
    }
    if (close(ends[0]) != 0 && failure.empty()) {
        failure = std::string("closing the socket failed: ") + std::strerror(errno);
    }
    taken = FileReads{pieces.size() - left.reads, stream.size() - left.bytes};
    return failure;
}

}  // namespace

ReadPlan plan_from(const unsigned char* data, std::size_t size) {
    ReadPlan plan{};
    plan.cuts[0] = 1;
    plan.cut_count = 1;
    if (size < 2) {
        return plan;
    }
    const unsigned char m = data[size - 1];
    plan.at_edge = (m & 0x80U) != 0;
    plan.into_job = (m >> 2U) & 0x1FU;
    const std::size_t wanted = 1 + (m & 3U);
    plan.cut_count = 0;
    for (std::size_t k = 0; k < wanted && k + 2 <= size; ++k) {
        plan.cuts[plan.cut_count++] = std::size_t{data[size - 2 - k]} + 1;
    }
    return plan;
}

std::string check_file_read(const unsigned char* data, std::size_t size, const ReadPlan& plan,
                            FileReads* taken) {
    memory_state = FilterState{};
    open_memory_job(memory_reader, data, size);
    const LoadResult from_memory = read_job(memory_state, memory_reader);

    std::vector<unsigned char> stream(plan.at_edge ? BUFFER_SIZE - plan.into_job : 0, ' ');
    stream.insert(stream.end(), data, data + size);
    const std::vector<std::size_t> pieces = reads_of(plan, stream.size());
    LoadResult from_file{};
    FileReads read{};
    std::string failure = read_through_file(stream, pieces, from_file, read);
    if (taken != nullptr) {
        *taken = read;
    }
    if (!failure.empty()) {
        return failure;
    }

    const std::string through = "the job read through the file path (" + describe(plan) + ")";
    if (from_file.status != from_memory.status || from_file.error != from_memory.error ||
        from_file.word != from_memory.word) {
        return through + " gives " + describe(from_file) + ", from memory " + describe(from_memory);
    }
    if (!same_state(file_state, memory_state)) {
        return through + " gives another state than from memory";
    }
    return "";
}

}  // namespace wordfilter
