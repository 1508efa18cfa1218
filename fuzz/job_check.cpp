#include "job_check.h"

#include <stdio.h>       // open_memstream (POSIX)
#include <sys/socket.h>  // socketpair, send (POSIX)
#include <unistd.h>      // close (POSIX)

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "files/job_files.h"

namespace wordfilter {

namespace {

// The records of a run live in static storage, as in the program.
FilterState run_state;
JobReader run_reader;
char words_read[MAX_WORDS][WORD_SLOT_SIZE];
char pattern_read[PATTERN_SIZE];

// The same job read from memory and through the file path.
FilterState memory_state;
JobReader memory_reader;
FilterState file_state;
JobReader file_reader;
constexpr std::size_t BUFFER_SIZE = sizeof file_reader.buffer;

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

// The pass from the word's start over head, the pattern up to and
// including its last '*' (or the whole pattern when it has none). '*'
// searches for the literal after it; a literal that then fails falls back
// to the last '*' taken, the word resuming one past the failed byte. At
// the end of head the word is accepted while searching, else only at its
// own end.
bool prefix_pass(const std::string& head, const std::string& word) {
    std::size_t at_head = 0;
    std::size_t at_word = 0;
    std::size_t star = std::string::npos;  // the last '*' taken
    bool searching = false;
    for (;;) {
        if (at_head == head.size()) {
            return searching || at_word == word.size();
        }
        const char c = head[at_head];
        if (c == '*') {
            star = at_head++;
            searching = true;
        } else if (c == '?') {
            if (at_word == word.size()) {
                return false;
            }
            ++at_word;
            ++at_head;
        } else if (searching) {
            const std::size_t found = word.find(c, at_word);
            if (found == std::string::npos) {
                return false;
            }
            at_word = found + 1;
            ++at_head;
            searching = false;
        } else if (at_word < word.size() && word[at_word] == c) {
            ++at_word;
            ++at_head;
        } else if (at_word == word.size() || star == std::string::npos) {
            return false;
        } else {
            ++at_word;
            at_head = star;
        }
    }
}

// Whether pattern accepts word by the two passes: the tail after the last
// '*' matches the word's end, right to left, and the prefix pass accepts
// the whole word. A pattern without '*' has no tail.
bool model_accepts(const std::string& pattern, const std::string& word) {
    const std::size_t last_star = pattern.rfind('*');
    const std::size_t head_size = last_star == std::string::npos ? pattern.size() : last_star + 1;
    const std::string tail = pattern.substr(head_size);
    if (word.size() < tail.size()) {
        return false;
    }
    for (std::size_t k = 1; k <= tail.size(); ++k) {
        const char c = tail[tail.size() - k];
        if (c != '?' && c != word[word.size() - k]) {
            return false;
        }
    }
    return prefix_pass(pattern.substr(0, head_size), word);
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

// Sends the pieces from next on, waiting for room, then closes fd. Stops
// early when the reader has closed its end; the reader compares what it
// got.
void send_rest(int fd, const unsigned char* bytes, const std::vector<std::size_t>& pieces,
               std::size_t next) {
    (void)send_pieces(fd, bytes, pieces, next, 0);
    (void)close(fd);  // only written to; the reader sees its end either way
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

std::string check_file_read(const unsigned char* data, std::size_t size, const ReadPlan& plan) {
    memory_state = FilterState{};
    open_memory_job(memory_reader, data, size);
    const LoadResult from_memory = read_job(memory_state, memory_reader);

    std::vector<unsigned char> stream(plan.at_edge ? BUFFER_SIZE - plan.into_job : 0, ' ');
    stream.insert(stream.end(), data, data + size);
    const std::vector<std::size_t> pieces = reads_of(plan, stream.size());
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
    const LoadResult from_file = read_job(file_state, file_reader);
    const int closed = close(ends[0]);
    if (writer.joinable()) {
        writer.join();
    }

    const std::string read = "the job read through the file path (" + describe(plan) + ")";
    if (closed != 0) {
        return std::string("closing the socket failed: ") + std::strerror(errno);
    }
    if (from_file.status != from_memory.status || from_file.error != from_memory.error ||
        from_file.word != from_memory.word) {
        return read + " gives " + describe(from_file) + ", from memory " + describe(from_memory);
    }
    if (!same_state(file_state, memory_state)) {
        return read + " gives another state than from memory";
    }
    return "";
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
    return compare_answers(text, words, state, model_accepts, "by the two passes");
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

}  // namespace

std::string check_job(const unsigned char* data, std::size_t size) {
    std::string failure = check_run(data, size);
    if (!failure.empty()) {
        return failure;
    }
    return check_file_read(data, size, plan_from(data, size));
}

}  // namespace wordfilter
