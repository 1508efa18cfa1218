#include "job_check.h"

#include <stdio.h>  // open_memstream (POSIX)

#include <cstdlib>
#include <cstring>

#include "files/job_files.h"

namespace wordfilter {

namespace {

// The records of a run live in static storage, as in the program.
FilterState run_state;
JobReader run_reader;
char words_read[MAX_WORDS][WORD_SLOT_SIZE];
char pattern_read[PATTERN_SIZE];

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

// The bytes write_report gave to each stream.
struct Written {
    std::string file;
    std::string console;
};

// Takes the bytes of a memory stream and frees them.
std::string take(char** bytes, std::size_t size) {
    std::string taken = *bytes == nullptr ? std::string() : std::string(*bytes, size);
    std::free(*bytes);
    *bytes = nullptr;
    return taken;
}

// Writes the report of run_state to two memory streams, as a run writes it
// to "Output.txt" and standard output. Returns "" or what failed.
std::string write_to_memory(Written& written) {
    char* file_bytes = nullptr;
    std::size_t file_size = 0;
    char* console_bytes = nullptr;
    std::size_t console_size = 0;
    std::FILE* file = open_memstream(&file_bytes, &file_size);
    std::FILE* console = open_memstream(&console_bytes, &console_size);
    std::string failure;
    if (file == nullptr || console == nullptr) {
        failure = "open_memstream failed";
        if (file != nullptr && std::fclose(file) != 0) {
            failure += ", and so did fclose";
        }
    } else if (write_report(run_state, file, 0, console) != 0) {  // closes file
        failure = "write_report failed on a memory stream";
    }
    if (console != nullptr && std::fclose(console) != 0 && failure.empty()) {
        failure = "closing the console stream failed";
    }
    written.file = take(&file_bytes, file_size);
    written.console = take(&console_bytes, console_size);
    return failure;
}

// Whether text[0, length) matches pattern[0, length), '?' matching any
// byte.
bool fits(const char* pattern, const char* text, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        if (pattern[k] != '?' && pattern[k] != text[k]) {
            return false;
        }
    }
    return true;
}

// Whether pattern, holding at most one '*', accepts word: the answer stated
// without the matcher's passes.
bool simply_accepts(const std::string& pattern, const std::string& word) {
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos) {
        return word.size() == pattern.size() && fits(pattern.data(), word.data(), word.size());
    }
    const std::string head = pattern.substr(0, star);
    const std::string tail = pattern.substr(star + 1);
    return word.size() >= head.size() && word.size() >= tail.size() &&
           fits(head.data(), word.data(), head.size()) &&
           fits(tail.data(), word.data() + word.size() - tail.size(), tail.size());
}

}  // namespace

std::string check_answers(const char* pattern, const char (&words)[MAX_WORDS][WORD_SLOT_SIZE],
                          const FilterState& state) {
    const std::string text(pattern);
    const std::size_t star = text.find('*');
    if (star != std::string::npos && text.find('*', star + 1) != std::string::npos) {
        return "";
    }
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < state.word_count; ++i) {
        if (!simply_accepts(text, words[i])) {
            continue;
        }
        if (k >= state.match_count || std::strcmp(state.matches[k], words[i]) != 0) {
            return "pattern " + quoted(text) + " does not accept word " + std::to_string(i + 1) +
                   " " + quoted(words[i]);
        }
        ++k;
    }
    if (k != state.match_count) {
        return "pattern " + quoted(text) + " accepts " + std::to_string(state.match_count) +
               " words, not " + std::to_string(k);
    }
    return "";
}

std::string check_loaded(const FilterState& state) {
    if (state.word_count > MAX_WORDS) {
        return "word_count " + std::to_string(state.word_count) + " is above MAX_WORDS";
    }
    if (!terminated(state.pattern, PATTERN_SIZE)) {
        return "the pattern is not NUL-terminated";
    }
    for (int i = 0; i < MAX_WORDS; ++i) {
        if (!terminated(state.words[i], WORD_SLOT_SIZE)) {
            return "word slot " + std::to_string(i) + " is not NUL-terminated";
        }
    }
    return "";
}

std::string check_matches(const FilterState& state,
                          const char (&words)[MAX_WORDS][WORD_SLOT_SIZE]) {
    const std::int32_t word_total = state.word_count > 0 ? state.word_count : 0;
    if (state.match_count < 0 || state.match_count > word_total) {
        return "match_count " + std::to_string(state.match_count) + " with " +
               std::to_string(word_total) + " words tested";
    }
    // Each accepted word must be a later word of the table than the last.
    std::int32_t next = 0;
    for (std::int32_t k = 0; k < state.match_count; ++k) {
        if (!terminated(state.matches[k], WORD_SLOT_SIZE)) {
            return "match " + std::to_string(k) + " is not NUL-terminated";
        }
        while (next < word_total && std::strcmp(words[next], state.matches[k]) != 0) {
            ++next;
        }
        if (next == word_total) {
            return "match " + std::to_string(k) + " " + quoted(state.matches[k]) +
                   " is not a later word of the input than the match before it";
        }
        ++next;
    }
    return "";
}

std::string check_report(const FilterState& state, const std::string& file,
                         const std::string& console) {
    std::size_t pos = 0;
    std::string line;
    if (!next_line(file, &pos, &line) || line != std::to_string(state.match_count)) {
        return "the report " + quoted(file) + " does not start with the count line " +
               std::to_string(state.match_count);
    }
    for (std::int32_t k = 0; k < state.match_count; ++k) {
        if (!next_line(file, &pos, &line) || line != state.matches[k]) {
            return "line " + std::to_string(k + 2) + " of the report " + quoted(file) +
                   " is not match " + quoted(state.matches[k]);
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
    run_state = FilterState{};
    open_memory_job(run_reader, data, size);
    const LoadResult loaded = read_job(run_state, run_reader);
    std::string failure = check_loaded(run_state);
    if (!failure.empty()) {
        return failure;
    }
    if (loaded.status == LoadStatus::read_failed || loaded.status == LoadStatus::open_failed) {
        return "a job in memory failed to read";
    }
    if (loaded.status == LoadStatus::word_too_long &&
        (loaded.word < 1 || loaded.word > run_state.word_count)) {
        return "word " + std::to_string(loaded.word) + " refused, of " +
               std::to_string(run_state.word_count);
    }
    if (loaded.status != LoadStatus::ok) {
        // A refused job ends the run here: nothing is tested or written.
        return "";
    }
    if (run_state.pattern_end != static_cast<std::int32_t>(std::strlen(run_state.pattern)) - 1) {
        return "pattern_end " + std::to_string(run_state.pattern_end) + " is not the last byte";
    }
    std::memcpy(words_read, run_state.words, sizeof words_read);
    std::memcpy(pattern_read, run_state.pattern, sizeof pattern_read);
    test_words(run_state);
    if (std::memcmp(words_read, run_state.words, sizeof words_read) != 0) {
        return "test_words changed the word table";
    }
    failure = check_matches(run_state, words_read);
    if (failure.empty()) {
        failure = check_answers(pattern_read, words_read, run_state);
    }
    if (!failure.empty()) {
        return failure;
    }
    Written written;
    failure = write_to_memory(written);
    if (!failure.empty()) {
        return failure;
    }
    return check_report(run_state, written.file, written.console);
}

}  // namespace wordfilter
