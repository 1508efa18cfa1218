// Catching what a call writes to standard output or standard error.
#ifndef WORDFILTER_TESTS_CAPTURE_OUTPUT_H
#define WORDFILTER_TESTS_CAPTURE_OUTPUT_H

#include <unistd.h>

#include <cstdio>
#include <string>

#include "stream_contents.h"

namespace wordfilter {

// Runs action with the descriptor of stream (stdout or stderr) sent to a
// temporary file, and returns the bytes that reached it.
template <typename Action>
std::string capture_output(std::FILE* stream, Action action) {
    const int fd = fileno(stream);
    std::FILE* sink = std::tmpfile();
    if (sink == nullptr || std::fflush(stream) != 0) {
        return "<cannot capture>";
    }
    const int saved = dup(fd);
    if (saved == -1 || dup2(fileno(sink), fd) == -1) {
        return "<cannot capture>";
    }
    action();
    const bool flushed = std::fflush(stream) == 0;
    const bool restored = dup2(saved, fd) != -1 && close(saved) == 0;
    std::string bytes = everything_in(sink);
    (void)std::fclose(sink);  // a temporary file only read from has nothing to lose
    return flushed && restored ? bytes : "<cannot capture>";
}

}  // namespace wordfilter

#endif
