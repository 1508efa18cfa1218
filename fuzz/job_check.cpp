#include "job_check.h"

#include <stdio.h>  // open_memstream (POSIX)

#include <cstdlib>
#include <cstring>

#include "matcher_model.h"
#include "quoted.h"
#include "reader_model.h"

namespace wordfilter {

namespace {

// The records of a run live in static storage, as in the program.
FilterState run_state;
JobReader run_reader;
char words_read[MAX_WORDS][WORD_SLOT_SIZE];
char pattern_read[PATTERN_SIZE];

// What the model of the reader makes of a job.
ModelLoad model_load;

bool terminated(const char* text, std::size_t capacity) {
    return std::memchr(text, '\0', capacity) != nullptr;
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

// Compares the accepted words of state with those that accepts picks from
// words; by names the rule, for the message.
template <typename Accepts>
std::string compare_answers(const std::string& pattern,
                            const char (&words)[MAX_WORDS][WORD_SLOT_SIZE],
                            const FilterState& state, Accepts accepts, const char* by) {
    // The matches are the accepted words in order (check_matches): word i
    // was accepted if it is the next match. Equal words get equal answers.
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < state.word_count; ++i) {
        const bool accepted = k < state.match_count && std::strcmp(state.matches[k], words[i]) == 0;
        k += accepted ? 1 : 0;
        if (accepted != accepts(pattern, words[i])) {
            return "pattern " + quoted(pattern) + (accepted ? " accepts" : " rejects") + " word " +
                   std::to_string(i + 1) + " " + quoted(words[i]) + ", which " + by +
                   (accepted ? " it rejects" : " it accepts");
        }
    }
    if (k != state.match_count) {
        return "pattern " + quoted(pattern) + " accepts " + std::to_string(state.match_count) +
               " words, not the " + std::to_string(k) + " it accepts " + by;
    }
    return "";
}

// The text of a buffer of capacity bytes: its bytes up to its first NUL,
// or all of them when it has none.
std::string text_of(const char* buffer, std::size_t capacity) {
    return std::string(buffer, strnlen(buffer, capacity));
}

const char* status_name(LoadStatus status) {
    switch (status) {
    case LoadStatus::ok:
        return "accepted";
    case LoadStatus::open_failed:
        return "open_failed";
    case LoadStatus::read_failed:
        return "read_failed";
    case LoadStatus::pattern_too_long:
        return "pattern_too_long";
    case LoadStatus::word_too_long:
        return "word_too_long";
    case LoadStatus::count_too_large:
        return "count_too_large";
    }
    return "an unknown status";
}

std::string outcome(LoadStatus status, std::int32_t word, int error) {
    return std::string(status_name(status)) + " (word " + std::to_string(word) + ", error " +
           std::to_string(error) + ")";
}

// Compares one text field of the state read with the model's: the texts,
// not the bytes after their NUL, which nothing reads.
std::string compare_text(const char* name, const char* read, const char* model,
                         std::size_t capacity) {
    const std::string read_text = text_of(read, capacity);
    const std::string model_text = text_of(model, capacity);
    if (read_text == model_text) {
        return "";
    }
    return std::string(name) + " reads " + quoted(read_text) + ", the model " + quoted(model_text);
}

std::string compare_number(const char* name, std::int32_t read, std::int32_t model) {
    if (read == model) {
        return "";
    }
    return std::string(name) + " reads " + std::to_string(read) + ", the model " +
           std::to_string(model);
}

// Compares word_count with the model's. Within MAX_WORDS of zero the
// count is held as it stands; a negative count beyond that tests no word
// whatever its size, and the model holds them all as -(MAX_WORDS + 1):
// the reader's only duty then is to keep it negative.
std::string compare_count(std::int32_t read, std::int32_t model) {
    if (model >= -MAX_WORDS) {
        return compare_number("word_count", read, model);
    }
    if (read < 0) {
        return "";
    }
    return "word_count reads " + std::to_string(read) + " for a count below -" +
           std::to_string(MAX_WORDS);
}

// Compares the fields reading defines with the model's: the pattern, its
// pattern_end, the count and the 100 word slots, as texts. The fields
// reading does not touch are not compared: what a read that disturbed one
// would change for a user is in the answers and the report, which the run
// checks next.
std::string compare_fields(const FilterState& read, const FilterState& model) {
    std::string failure = compare_text("pattern", read.pattern, model.pattern, PATTERN_SIZE);
    if (failure.empty()) {
        failure = compare_number("pattern_end", read.pattern_end, model.pattern_end);
    }
    if (failure.empty()) {
        failure = compare_count(read.word_count, model.word_count);
    }
    for (int i = 0; i < MAX_WORDS && failure.empty(); ++i) {
        const std::string name = "word slot " + std::to_string(i);
        failure = compare_text(name.c_str(), read.words[i], model.words[i], WORD_SLOT_SIZE);
    }
    return failure;
}

}  // namespace

std::string check_read(const unsigned char* data, std::size_t size, const FilterState& state,
                       const LoadResult& result) {
    model_read_job(data, size, model_load);
    if (result.status != model_load.status || result.word != model_load.word || result.error != 0) {
        return "read_job gives " + outcome(result.status, result.word, result.error) +
               ", the model of the reader " + outcome(model_load.status, model_load.word, 0);
    }
    if (result.status != LoadStatus::ok) {
        return "";  // a refused job is not run: its fields mean nothing
    }
    const std::string failure = compare_fields(state, model_load.state);
    return failure.empty() ? "" : "read_job and the model of the reader differ: " + failure;
}

std::string check_answers(const char* pattern, const char (&words)[MAX_WORDS][WORD_SLOT_SIZE],
                          const FilterState& state) {
    const std::string text(pattern);
    const std::size_t star = text.find('*');
    if (star == std::string::npos || text.find('*', star + 1) == std::string::npos) {
        std::string failure =
            compare_answers(text, words, state, simply_accepts, "by the simple definition");
        if (!failure.empty()) {
            return failure;
        }
    }
    return compare_answers(text, words, state, two_passes_accept, "by the two passes");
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

namespace {

// The whole run in memory, checked step by step.
std::string check_run(const unsigned char* data, std::size_t size) {
    run_state = FilterState{};
    open_memory_job(run_reader, data, size);
    const LoadResult loaded = read_job(run_state, run_reader);
    std::string failure = check_loaded(run_state);
    if (failure.empty()) {
        failure = check_read(data, size, run_state, loaded);
    }
    if (!failure.empty()) {
        return failure;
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

}  // namespace

std::string check_job(const unsigned char* data, std::size_t size, FileReads* taken) {
    std::string failure = check_run(data, size);
    if (!failure.empty()) {
        return failure;
    }
    return check_file_read(data, size, plan_from(data, size), taken);
}

}  // namespace wordfilter
