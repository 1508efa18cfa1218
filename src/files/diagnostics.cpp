#include "files/diagnostics.h"

#include <cstdio>
#include <cstring>

namespace wordfilter {

std::size_t format_decimal(std::int32_t value, char (&out)[DECIMAL_SIZE]) {
    char digits[DECIMAL_SIZE];
    std::size_t count = 0;
    // Work on the negative side, which holds every std::int32_t.
    std::int32_t rest = value < 0 ? value : -value;
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::size_t length = 0;
    if (value < 0) {
        out[length++] = '-';
    }
    while (count > 0) {
        out[length++] = digits[--count];
    }
    out[length] = '\0';
    return length;
}

namespace {

// Appends text to line[0, *length) without passing capacity - 1.
void append(char* line, std::size_t capacity, std::size_t* length, const char* text) {
    const std::size_t room = capacity - 1 - *length;
    std::size_t size = std::strlen(text);
    if (size > room) {
        size = room;
    }
    std::memcpy(line + *length, text, size);
    *length += size;
}

}  // namespace

void print_error(const char* name, const char* what, const char* what2, const char* what3) {
    char line[256];
    std::size_t length = 0;
    const char* parts[] = {"wordfilter: ", name, ": ", what, what2, what3};
    for (const char* part : parts) {
        if (part != nullptr) {
            append(line, sizeof line, &length, part);
        }
    }
    line[length++] = '\n';
    // Nothing sensible is left to do if standard error fails too.
    (void)std::fwrite(line, 1, length, stderr);
}

}  // namespace wordfilter
