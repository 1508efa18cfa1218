// The few things the program needs to settle with its platform. Everything
// that differs between Windows and POSIX systems is here.
#ifndef WORDFILTER_FILTER_PLATFORM_H
#define WORDFILTER_FILTER_PLATFORM_H

#include <cstddef>

namespace wordfilter {

// prepare_process readies the standard streams for a run: it makes sure
// descriptors 0 to 2 are open (so that "Output.txt" can never be opened
// as standard output), ignores SIGPIPE so that a reader that has gone
// away cannot kill the process, puts standard output in binary mode on
// Windows, and gives standard output a fixed buffer. Call it once, before
// anything is written.
void prepare_process();

// open_for_reading opens the file name for reading, in binary mode, and
// returns its descriptor, or -1 with errno set.
int open_for_reading(const char* name);

// read_some reads at most size bytes from fd into buffer and returns how
// many it read: 0 at the end of the file, -1 with errno set on an error.
// Like read(2), it takes what is there: on a pipe it returns as soon as
// some bytes have come, and it waits only while none have.
std::ptrdiff_t read_some(int fd, unsigned char* buffer, std::size_t size);

// close_descriptor closes fd. Returns 0, or -1 with errno set.
int close_descriptor(int fd);

}  // namespace wordfilter

#endif
