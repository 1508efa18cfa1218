// Reading back what a test wrote to a stream.
#ifndef WORDFILTER_TESTS_STREAM_CONTENTS_H
#define WORDFILTER_TESTS_STREAM_CONTENTS_H

#include <cstdio>
#include <string>

namespace wordfilter {

// Everything in stream from its start.
inline std::string everything_in(std::FILE* stream) {
    std::string bytes;
    std::rewind(stream);
    char chunk[512];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        bytes.append(chunk, got);
    }
    return bytes;
}

}  // namespace wordfilter

#endif
