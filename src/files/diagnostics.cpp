#include "files/diagnostics.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace wordfilter {

Decimal decimal(std::int32_t value) {
    Decimal number{};
    // DECIMAL_SIZE holds every std::int32_t, so this cannot run out of
    // room; the last byte stays for the NUL.
    const std::to_chars_result end =
        std::to_chars(number.text, number.text + sizeof number.text - 1, value);
    *end.ptr = '\0';
    return number;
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

void print_error(const char* name, std::initializer_list<const char*> parts) {
    char line[256];
    std::size_t length = 0;
    append(line, sizeof line, &length, "wordfilter: ");
    append(line, sizeof line, &length, name);
    append(line, sizeof line, &length, ": ");
    for (const char* part : parts) {
        append(line, sizeof line, &length, part);
    }
    line[length++] = '\n';
    // Nothing sensible is left to do if standard error fails too.
    (void)std::fwrite(line, 1, length, stderr);
}

}  // namespace wordfilter
