// One-line messages on standard error and the small number formatting the
// program needs, without printf.
#ifndef WORDFILTER_FILES_DIAGNOSTICS_H
#define WORDFILTER_FILES_DIAGNOSTICS_H

#include <cstddef>
#include <cstdint>

namespace wordfilter {

// Enough for any std::int32_t in decimal, its sign and a NUL.
constexpr std::size_t DECIMAL_SIZE = 12;

// format_decimal writes value in decimal into out, NUL-terminated, and
// returns the number of bytes before the NUL.
std::size_t format_decimal(std::int32_t value, char (&out)[DECIMAL_SIZE]);

// print_error writes "wordfilter: NAME: WHAT" and a line end to standard
// error, in one write. what may be split in up to three parts; null parts
// are left out. Over-long lines are cut, never overrun.
void print_error(const char* name, const char* what, const char* what2 = nullptr,
                 const char* what3 = nullptr);

}  // namespace wordfilter

#endif
