// Reading the job: tokens, the count and the refusals.
#include <cerrno>
#include <cstring>

#include "files/diagnostics.h"
#include "files/job_files.h"
#include "filter/platform.h"

namespace wordfilter {

namespace {

// The byte that ends the input, wherever it stands.
constexpr unsigned char END_OF_INPUT = 0x1A;

// Whether each byte value is whitespace: a table, so that scanning a token
// costs one look-up per byte.
struct SpaceTable {
    bool entry[256];
};

constexpr SpaceTable make_space_table() {
    SpaceTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        table.entry[byte] = byte == ' ' || (byte >= '\t' && byte <= '\r');
    }
    return table;
}

constexpr SpaceTable SPACE = make_space_table();

bool is_space(unsigned char byte) {
    return SPACE.entry[byte];
}

// Cuts [next, end) just before its first 0x1A, if any, and then marks
// the reader exhausted.
void stop_at_end_byte(JobReader& reader) {
    const auto size = static_cast<std::size_t>(reader.end - reader.next);
    const void* found = std::memchr(reader.next, END_OF_INPUT, size);
    if (found != nullptr) {
        reader.end = static_cast<const unsigned char*>(found);
        reader.exhausted = true;
    }
}

// Reads the next bytes of the file, as many as have come, up to a
// buffer. Returns false when no byte came: at the end of the file, on a
// read error, or at a 0x1A. A job in memory starts exhausted.
bool refill(JobReader& reader) {
    if (reader.exhausted) {
        return false;
    }
    const std::ptrdiff_t got = read_some(reader.fd, reader.buffer, sizeof reader.buffer);
    if (got <= 0) {
        reader.exhausted = true;
        if (got < 0) {
            reader.error = errno != 0 ? errno : EIO;
        }
        return false;
    }
    reader.next = reader.buffer;
    reader.end = reader.buffer + got;
    stop_at_end_byte(reader);
    return reader.next != reader.end;
}

// Returns the next byte without taking it, or -1 at the end of the job.
int peek(JobReader& reader) {
    if (reader.next == reader.end && !refill(reader)) {
        return -1;
    }
    return *reader.next;
}

// The first byte of [from, end) that is whitespace, or end.
const unsigned char* find_space(const unsigned char* from, const unsigned char* end) {
    while (from != end && !is_space(*from)) {
        ++from;
    }
    return from;
}

// The first byte of [from, end) that is not whitespace, or end.
const unsigned char* skip_spaces(const unsigned char* from, const unsigned char* end) {
    while (from != end && is_space(*from)) {
        ++from;
    }
    return from;
}

// Passes over whitespace. Returns the byte after it, or -1 at the end.
int skip_space(JobReader& reader) {
    for (;;) {
        reader.next = skip_spaces(reader.next, reader.end);
        if (reader.next != reader.end) {
            return *reader.next;
        }
        if (!refill(reader)) {
            return -1;
        }
    }
}

enum class Item { found, missing, too_large };

// Reads the next token into text, a buffer of capacity bytes. The token
// must fit with its NUL; a longer one is refused, and text is then left
// with its first bytes. A missing token leaves text as it was.
Item read_token(JobReader& reader, char* text, std::size_t capacity) {
    if (skip_space(reader) == -1) {
        return Item::missing;
    }
    std::size_t length = 0;
    // Take the token's bytes a buffer at a time: it may go on in the next.
    do {
        const unsigned char* start = reader.next;
        reader.next = find_space(start, reader.end);
        const auto size = static_cast<std::size_t>(reader.next - start);
        const std::size_t room = capacity - 1 - length;
        std::memcpy(text + length, start, size < room ? size : room);
        if (size > room) {
            return Item::too_large;
        }
        length += size;
    } while (reader.next == reader.end && refill(reader));
    text[length] = '\0';
    return Item::found;
}

// Reads the count: an optional sign and the digits right after it. A
// sign without digits is used up, and a missing count leaves *count as
// it was. Counts above MAX_WORDS are refused, however many digits they
// have; the magnitude saturates meanwhile.
Item read_count(JobReader& reader, std::int32_t* count) {
    int byte = skip_space(reader);
    bool negative = false;
    if (byte == '+' || byte == '-') {
        negative = byte == '-';
        ++reader.next;
        byte = peek(reader);
    }
    if (byte < '0' || byte > '9') {
        return Item::missing;
    }
    constexpr std::int32_t SATURATED = 1000000000;
    std::int32_t value = 0;
    while (byte >= '0' && byte <= '9') {
        value = value < SATURATED / 10 ? value * 10 + (byte - '0') : SATURATED;
        ++reader.next;
        byte = peek(reader);
    }
    if (negative) {
        *count = -value;
        return Item::found;
    }
    if (value > MAX_WORDS) {
        return Item::too_large;
    }
    *count = value;
    return Item::found;
}

LoadResult result(LoadStatus status, int error = 0, std::int32_t word = 0) {
    return LoadResult{status, error, word};
}

// The failure that ends a job: a read error outranks what it cut short.
LoadResult refuse(const JobReader& reader, LoadStatus status, std::int32_t word = 0) {
    if (reader.error != 0) {
        return result(LoadStatus::read_failed, reader.error);
    }
    return result(status, 0, word);
}

}  // namespace

void open_memory_job(JobReader& reader, const unsigned char* data, std::size_t size) {
    reader.fd = -1;
    reader.next = data;
    reader.end = data + size;
    reader.exhausted = true;
    reader.error = 0;
    stop_at_end_byte(reader);
}

void open_descriptor_job(JobReader& reader, int fd) {
    reader.fd = fd;
    reader.next = reader.end = reader.buffer;
    reader.exhausted = false;
    reader.error = 0;
}

LoadResult read_job(FilterState& state, JobReader& reader) {
    if (read_token(reader, state.pattern, PATTERN_SIZE) == Item::too_large) {
        return refuse(reader, LoadStatus::pattern_too_long);
    }
    if (read_count(reader, &state.word_count) == Item::too_large) {
        return refuse(reader, LoadStatus::count_too_large);
    }
    state.pattern_end = static_cast<std::int32_t>(std::strlen(state.pattern)) - 1;
    for (std::int32_t i = 0; i < state.word_count; ++i) {
        if (read_token(reader, state.words[i], WORD_SLOT_SIZE) == Item::too_large) {
            return refuse(reader, LoadStatus::word_too_long, i + 1);
        }
    }
    if (reader.error != 0) {
        return result(LoadStatus::read_failed, reader.error);
    }
    return result(LoadStatus::ok);
}

LoadResult load_input(FilterState& state) {
    static JobReader reader;
    const int fd = open_for_reading(INPUT_FILE_NAME);
    if (fd == -1) {
        return result(LoadStatus::open_failed, errno != 0 ? errno : EIO);
    }
    open_descriptor_job(reader, fd);
    const LoadResult loaded = read_job(state, reader);
    // Closing a descriptor only read from loses nothing.
    (void)close_descriptor(fd);
    reader.fd = -1;
    return loaded;
}

void report_load_error(const LoadResult& result) {
    switch (result.status) {
    case LoadStatus::ok:
        break;
    case LoadStatus::open_failed:
    case LoadStatus::read_failed:
        print_error(INPUT_FILE_NAME, {std::strerror(result.error)});
        break;
    case LoadStatus::pattern_too_long:
        print_error(INPUT_FILE_NAME,
                    {"pattern is longer than ", decimal(PATTERN_SIZE - 1).text, " bytes"});
        break;
    case LoadStatus::word_too_long:
        print_error(INPUT_FILE_NAME, {"word ", decimal(result.word).text, " is longer than ",
                                      decimal(WORD_SLOT_SIZE - 1).text, " bytes"});
        break;
    case LoadStatus::count_too_large:
        print_error(INPUT_FILE_NAME,
                    {"count is above the limit of ", decimal(MAX_WORDS).text, " words"});
        break;
    }
}

}  // namespace wordfilter
