// The installer's Path table (path_cases.h) where GoogleTest is not
// built: the Windows cross builds, which run it under Wine. Prints each
// case that fails and ends with status 1 if any does.
#include <cstdio>

#include "installer/path_cases.h"

int main() {
    int failed = 0;
    for (const wordfilter::PathCase& c : wordfilter::path_cases()) {
        if (!wordfilter::check_path_case(c)) {
            std::printf("FAILED: %s\n", c.name);
            ++failed;
        }
    }
    std::printf("%u cases, %d failed\n", static_cast<unsigned>(wordfilter::path_cases().size()),
                failed);
    return failed == 0 ? 0 : 1;
}
