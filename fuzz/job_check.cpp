#include "job_check.h"

#include <stdio.h>  // open_memstream (POSIX)

#include <cstdlib>
#include <cstring>

#include "files/job_files.h"

namespace wordfilter {

namespace {

// The records of a run live in static storage, as in the program.
FilterState state;
JobReader reader;
char words_read[MAX_WORDS][WORD_SLOT_SIZE];

bool terminated(const char* text, std::size_t capacity) {
    return std::memchr(text, '\0', capacity) != nullptr;
}

std::string quoted(const std::string& bytes) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        }
    }
    return out + "\"";
}

// An in-memory stream whose bytes can be read once it is closed.
struct MemoryStream {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = nullptr;

    MemoryStream() : stream(open_memstream(&bytes, &size)) {}
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() {
        if (stream != nullptr) {
            (void)std::fclose(stream);
        }
        std::free(bytes);
    }
    // Closes the stream unless it already is, and returns its bytes.
    std::string contents(bool closed_elsewhere) {
        if (closed_elsewhere) {
            stream = nullptr;
        } else if (stream != nullptr) {
            const int result = std::fclose(stream);
            stream = nullptr;
            if (result != 0) {
                return "<close failed>";
            }
        }
        return bytes == nullptr ? std::string() : std::string(bytes, size);
    }
};

// Takes the next line ending CR LF from text at *pos into line.
bool next_line(const std::string& text, std::size_t* pos, std::string* line) {
    const std::size_t end = text.find("\r\n", *pos);
    if (end == std::string::npos) {
        return false;
    }
    *line = text.substr(*pos, end - *pos);
    *pos = end + 2;
    return true;
}

std::string write_to_memory(std::string* file, std::string* console) {
    MemoryStream file_stream;
    MemoryStream console_stream;
    if (file_stream.stream == nullptr || console_stream.stream == nullptr) {
        return "open_memstream failed";
    }
    // write_report closes the file stream itself.
    const int written = write_report(state, file_stream.stream, 0, console_stream.stream);
    *file = file_stream.contents(true);
    *console = console_stream.contents(false);
    if (written != 0) {
        return "write_report returned " + std::to_string(written) + " on a memory stream";
    }
    return "";
}

}  // namespace

std::string check_loaded(const FilterState& loaded) {
    if (loaded.word_count > MAX_WORDS) {
        return "word_count " + std::to_string(loaded.word_count) + " is above MAX_WORDS";
    }
    if (!terminated(loaded.pattern, PATTERN_SIZE)) {
        return "the pattern is not NUL-terminated";
    }
    for (int i = 0; i < MAX_WORDS; ++i) {
        if (!terminated(loaded.words[i], WORD_SLOT_SIZE)) {
            return "word slot " + std::to_string(i) + " is not NUL-terminated";
        }
    }
    return "";
}

std::string check_matches(const FilterState& tested,
                          const char (&words)[MAX_WORDS][WORD_SLOT_SIZE]) {
    const std::int32_t word_total = tested.word_count > 0 ? tested.word_count : 0;
    if (tested.match_count < 0 || tested.match_count > word_total) {
        return "match_count " + std::to_string(tested.match_count) + " with " +
               std::to_string(word_total) + " words tested";
    }
    // Each accepted word must be a later word of the table than the last.
    std::int32_t next = 0;
    for (std::int32_t k = 0; k < tested.match_count; ++k) {
        if (!terminated(tested.matches[k], WORD_SLOT_SIZE)) {
            return "match " + std::to_string(k) + " is not NUL-terminated";
        }
        while (next < word_total && std::strcmp(words[next], tested.matches[k]) != 0) {
            ++next;
        }
        if (next == word_total) {
            return "match " + std::to_string(k) + " " + quoted(tested.matches[k]) +
                   " is not a later word of the input than the match before it";
        }
        ++next;
    }
    return "";
}

std::string check_report(const FilterState& reported, const std::string& file,
                         const std::string& console) {
    std::size_t pos = 0;
    std::string line;
    if (!next_line(file, &pos, &line) || line != std::to_string(reported.match_count)) {
        return "the report " + quoted(file) + " does not start with the count line " +
               std::to_string(reported.match_count);
    }
    for (std::int32_t k = 0; k < reported.match_count; ++k) {
        if (!next_line(file, &pos, &line) || line != reported.matches[k]) {
            return "line " + std::to_string(k + 2) + " of the report " + quoted(file) +
                   " is not match " + quoted(reported.matches[k]);
        }
    }
    if (pos != file.size()) {
        return "the report " + quoted(file) + " goes on after its last word";
    }
    for (std::size_t i = file.find('\n'); i != std::string::npos; i = file.find('\n', i + 1)) {
        if (i == 0 || file[i - 1] != '\r' || (i >= 2 && file[i - 2] == '\r')) {
            return "the report " + quoted(file) + " has a line not ending in one CR LF";
        }
    }
    const std::string message(COMPLETION_MESSAGE, COMPLETION_MESSAGE_SIZE);
    if (console != file + message) {
        return "the console got " + quoted(console) + ", not the report and the message";
    }
    return "";
}

std::string check_job(const unsigned char* data, std::size_t size) {
    state = FilterState{};
    open_memory_job(reader, data, size);
    const LoadResult loaded = read_job(state, reader);
    std::string failure = check_loaded(state);
    if (!failure.empty()) {
        return failure;
    }
    if (loaded.status == LoadStatus::read_failed || loaded.status == LoadStatus::open_failed) {
        return "a job in memory failed to read";
    }
    if (loaded.status == LoadStatus::word_too_long &&
        (loaded.word < 1 || loaded.word > state.word_count)) {
        return "word " + std::to_string(loaded.word) + " refused, of " +
               std::to_string(state.word_count);
    }
    if (loaded.status != LoadStatus::ok) {
        // A refused job ends the run here: nothing is tested or written.
        return "";
    }
    if (state.pattern_end != static_cast<std::int32_t>(std::strlen(state.pattern)) - 1) {
        return "pattern_end " + std::to_string(state.pattern_end) + " is not the last byte";
    }
    std::memcpy(words_read, state.words, sizeof words_read);
    test_words(state);
    if (std::memcmp(words_read, state.words, sizeof words_read) != 0) {
        return "test_words changed the word table";
    }
    failure = check_matches(state, words_read);
    if (!failure.empty()) {
        return failure;
    }
    std::string file;
    std::string console;
    failure = write_to_memory(&file, &console);
    if (!failure.empty()) {
        return failure;
    }
    return check_report(state, file, console);
}

}  // namespace wordfilter
