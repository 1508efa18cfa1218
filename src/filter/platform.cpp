#include "filter/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wordfilter {

namespace {

// Holds the whole report of the largest job, so standard output is
// written in one go and its buffer is never allocated.
char stdout_buffer[4096];

#ifdef _WIN32
// Puts standard output in binary mode: every line already ends in CR LF,
// and text mode would put a second CR before each LF. A process started
// without a standard output has no descriptor for it (-2), and then
// nothing is written there anyway.
void use_binary_standard_output() {
    const int fd = _fileno(stdout);
    if (fd < 0) {
        return;
    }
    // _setmode fails only for a closed descriptor or an unknown mode; on a
    // closed one, no byte reaches anything, so there is nothing to mend.
    (void)_setmode(fd, _O_BINARY);
}
#else
// Opens /dev/null on each of descriptors 0 to 2 that is closed.
void open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            continue;
        }
        const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd != -1 && null_fd != fd) {
            // open returns the lowest free descriptor, so this only
            // happens if something raced us; keep it from leaking.
            close(null_fd);
        }
    }
}
#endif

}  // namespace

void prepare_process() {
#ifdef _WIN32
    use_binary_standard_output();
#else
    open_standard_descriptors();
    // Ignoring a valid signal cannot fail.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
    // On failure standard output keeps the buffer it has, which only
    // costs more writes.
    (void)std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}

#ifdef _WIN32

int open_for_reading(const char* name) {
    return _open(name, _O_RDONLY | _O_BINARY);
}

std::ptrdiff_t read_some(int fd, unsigned char* buffer, std::size_t size) {
    const unsigned int count = size < INT_MAX ? static_cast<unsigned int>(size) : INT_MAX;
    return _read(fd, buffer, count);
}

int close_descriptor(int fd) {
    return _close(fd);
}

#else

int open_for_reading(const char* name) {
    int fd = 0;
    do {
        fd = open(name, O_RDONLY);
    } while (fd == -1 && errno == EINTR);
    return fd;
}

std::ptrdiff_t read_some(int fd, unsigned char* buffer, std::size_t size) {
    const std::size_t count = size < SSIZE_MAX ? size : SSIZE_MAX;
    ssize_t got = 0;
    do {
        got = read(fd, buffer, count);
    } while (got == -1 && errno == EINTR);
    return static_cast<std::ptrdiff_t>(got);
}

int close_descriptor(int fd) {
    return close(fd);
}

#endif

}  // namespace wordfilter
