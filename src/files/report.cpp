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

// Writes text and CR LF to stream. Returns false if a write failed.
bool put_line(std::FILE* stream, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, stream) == length && std::fwrite("\r\n", 1, 2, stream) == 2;
}

// Tracks the file side of the report: the first failure and its errno.
struct FileSink {
    std::FILE* file;
    int error;
};

void put_file_line(FileSink& sink, const char* text, std::size_t length) {
    if (sink.file == nullptr || sink.error != 0) {
        return;
    }
    errno = 0;
    if (!put_line(sink.file, text, length)) {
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
    FileSink sink{file, file == nullptr ? open_error : 0};
    char count[DECIMAL_SIZE];
    const std::size_t count_length = format_decimal(state.match_count, count);
    put_file_line(sink, count, count_length);
    (void)put_line(console, count, count_length);
    for (std::int32_t i = 0; i < state.match_count; ++i) {
        const std::size_t length = std::strlen(state.matches[i]);
        (void)put_line(console, state.matches[i], length);
        put_file_line(sink, state.matches[i], length);
    }
    // The message says the results are in the file: only say it once
    // the file is closed with every byte in it.
    if (close_file(sink) != 0) {
        print_error(OUTPUT_FILE_NAME, std::strerror(sink.error != 0 ? sink.error : EIO));
        return -1;
    }
    (void)std::fwrite(COMPLETION_MESSAGE, 1, COMPLETION_MESSAGE_SIZE, console);
    return 0;
}

int write_results(const FilterState& state) {
    static char file_buffer[4096];
    std::FILE* file = std::fopen(OUTPUT_FILE_NAME, "wb");
    const int open_error = file == nullptr ? (errno != 0 ? errno : EIO) : 0;
    if (file != nullptr) {
        (void)std::setvbuf(file, file_buffer, _IOFBF, sizeof file_buffer);
    }
    return write_report(state, file, open_error, stdout);
}

}  // namespace wordfilter
