// Writing the report to "Output.txt" and standard output.
#include <cerrno>
#include <cstring>

#include "files/diagnostics.h"
#include "files/job_files.h"

namespace wordfilter {

// "결과값은 Output.txt 에 출력되었습니다." in CP949, whatever the encoding of
// this source file, and its line end.
const char COMPLETION_MESSAGE[] =
    "\xB0\xE1\xB0\xFA\xB0\xAA\xC0\xBA Output.txt \xBF\xA1 "
    "\xC3\xE2\xB7\xC2\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.\r\n";
static_assert(sizeof COMPLETION_MESSAGE - 1 == COMPLETION_MESSAGE_SIZE,
              "the completion message is 40 bytes");

namespace {

// The longest report: the count line and MAX_WORDS lines of the longest
// word, each with its CR LF.
constexpr std::size_t REPORT_SIZE =
    DECIMAL_SIZE + 2 + static_cast<std::size_t>(MAX_WORDS) * (WORD_SLOT_SIZE - 1 + 2);

// Appends text[0, length) and CR LF to report[0, *size).
void append_line(char* report, std::size_t* size, const char* text, std::size_t length) {
    std::memcpy(report + *size, text, length);
    std::memcpy(report + *size + length, "\r\n", 2);
    *size += length + 2;
}

// Lays the count line and the accepted words out in report, which holds
// REPORT_SIZE bytes, and returns the number of bytes.
std::size_t format_report(const FilterState& state, char* report) {
    std::size_t size = 0;
    const Decimal count = decimal(state.match_count);
    append_line(report, &size, count.text, std::strlen(count.text));
    for (std::int32_t i = 0; i < state.match_count; ++i) {
        append_line(report, &size, state.matches[i], std::strlen(state.matches[i]));
    }
    return size;
}

// Tracks the file side of the report: the first failure and its errno.
struct FileSink {
    std::FILE* file;
    int error;
};

void put_file(FileSink& sink, const char* data, std::size_t size) {
    if (sink.file == nullptr) {
        return;
    }
    errno = 0;
    if (std::fwrite(data, 1, size, sink.file) != size) {
        sink.error = errno != 0 ? errno : EIO;
    }
}

// Closes the file and keeps the first failure. Returns 0 or -1.
int close_file(FileSink& sink) {
    if (sink.file == nullptr) {
        return -1;
    }
    errno = 0;
    const int closed = std::fclose(sink.file);
    sink.file = nullptr;
    if (closed != 0 && sink.error == 0) {
        sink.error = errno != 0 ? errno : EIO;
    }
    return sink.error == 0 ? 0 : -1;
}

}  // namespace

int write_report(const FilterState& state, std::FILE* file, int open_error, std::FILE* console) {
    static char report[REPORT_SIZE];
    const std::size_t size = format_report(state, report);
    FileSink sink{file, file == nullptr ? open_error : 0};
    put_file(sink, report, size);
    (void)std::fwrite(report, 1, size, console);
    // The message says the results are in the file: only say it once
    // the file is closed with every byte in it.
    if (close_file(sink) != 0) {
        print_error(OUTPUT_FILE_NAME, {std::strerror(sink.error != 0 ? sink.error : EIO)});
        return -1;
    }
    (void)std::fwrite(COMPLETION_MESSAGE, 1, COMPLETION_MESSAGE_SIZE, console);
    return 0;
}

int write_results(const FilterState& state) {
    std::FILE* file = std::fopen(OUTPUT_FILE_NAME, "wb");
    // write_report names EIO if fopen left errno 0.
    const int open_error = file == nullptr ? errno : 0;
    if (file != nullptr) {
        static char file_buffer[4096];
        (void)std::setvbuf(file, file_buffer, _IOFBF, sizeof file_buffer);
    }
    return write_report(state, file, open_error, stdout);
}

}  // namespace wordfilter
