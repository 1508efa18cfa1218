#include "filter/platform.h"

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

#ifndef _WIN32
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
    _setmode(_fileno(stdout), _O_BINARY);
#else
    open_standard_descriptors();
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}

}  // namespace wordfilter
