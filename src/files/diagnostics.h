// One-line messages on standard error, and the numbers they show.
#ifndef WORDFILTER_FILES_DIAGNOSTICS_H
#define WORDFILTER_FILES_DIAGNOSTICS_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace wordfilter {

// Enough for any std::int32_t in decimal: its digits, a sign and a NUL.
constexpr std::size_t DECIMAL_SIZE = std::numeric_limits<std::int32_t>::digits10 + 3;

// Decimal holds a number as NUL-terminated decimal text.
struct Decimal {
    char text[DECIMAL_SIZE];
};

// decimal formats value in decimal, without leading zeros. Use the text
// within the expression that made it.
Decimal decimal(std::int32_t value);

// print_error writes "wordfilter: NAME: " and then parts, joined, and a
// line end to standard error, in one write. Over-long lines are cut,
// never overrun.
void print_error(const char* name, std::initializer_list<const char*> parts);

}  // namespace wordfilter

#endif
