/*
 * Builds the quoted form of bytes for a failure message: printable ASCII other than the quote and
 * backslash is kept, and every other byte becomes \x and two uppercase hex digits.
 */
#include "quoted.h"

namespace wordfilter {

std::string quoted(const std::string& bytes) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            out += c;
        } else {
            out += "\\x";
            // The high nibble comes first, so 0x1A becomes \x1A.
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        }
    }
    return out + "\"";
}

}  // namespace wordfilter
