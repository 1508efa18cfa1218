// Bytes shown in a failure message.
#ifndef WORDFILTER_FUZZ_QUOTED_H
#define WORDFILTER_FUZZ_QUOTED_H

#include <string>

namespace wordfilter {

// quoted gives bytes between double quotes, printable ASCII as it is and
// every other byte, the quote and the backslash as \xHH.
std::string quoted(const std::string& bytes);

}  // namespace wordfilter

#endif
