// The few things the program needs to settle with its platform before a
// run. Everything that differs between Windows and POSIX systems is here.
#ifndef WORDFILTER_FILTER_PLATFORM_H
#define WORDFILTER_FILTER_PLATFORM_H

namespace wordfilter {

// prepare_process readies the standard streams for a run: it makes sure
// descriptors 0 to 2 are open (so that "Output.txt" can never be opened
// as standard output), ignores SIGPIPE so that a reader that has gone
// away cannot kill the process, puts standard output in binary mode on
// Windows, and gives standard output a fixed buffer. Call it once, before
// anything is written.
void prepare_process();

}  // namespace wordfilter

#endif
