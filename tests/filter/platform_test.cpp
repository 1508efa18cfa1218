// prepare_process in a child process whose descriptors 0 to 2 are closed:
// it opens /dev/null on each, as far as the system lets it, and leaks no
// descriptor when an open fails. Faults come from faults/syscall_faults.h.
#include "filter/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "faults/syscall_faults.h"

namespace wordfilter {
namespace {

struct DescriptorCase {
    const char* name;
    int left_open;                 // bit fd set for each of 0 to 2 the child leaves open
    rlim_t limit;                  // the soft limit on descriptors meanwhile; 0: as it is
    std::vector<int> null_errors;  // failures of the opens of /dev/null
    int open_after;                // what descriptors_after returns
};

std::ostream& operator<<(std::ostream& out, const DescriptorCase& c) {
    return out << c.name;
}

const DescriptorCase kCases[] = {
    {"all three opened", 0b000, 0, {}, 0b110'111},
    // An open descriptor is passed over, not taken for the end.
    {"0 open, 1 and 2 opened", 0b001, 0, {}, 0b110'111},
    // With room for one descriptor, the opens for 1 and 2 fail (EMFILE).
    {"room for one descriptor", 0b000, 1, {}, 0b000'001},
    // The open for 0 fails, so the one for 1 gets descriptor 0: it must
    // be closed again, and so must the one for 2.
    {"the open for 0 fails", 0b000, 0, {EMFILE}, 0b000'000},
};

// The child's side: closes 0 to 2, opens /dev/null on those the row
// leaves open, runs prepare_process under the row's limit and faults, and
// returns which of 0 to 2 are open (bit fd) and which of them are open
// for writing only (bit 3 + fd). The limit is raised again before the
// child exits, which writes files (test coverage counts, for one).
int descriptors_after(const DescriptorCase& c) {
    for (int fd = 0; fd <= 2; ++fd) {
        (void)close(fd);  // EBADF for one already closed is what is wanted
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if ((c.left_open & 1 << fd) != 0 &&
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
            return 0x80;
        }
    }
    rlimit saved{};
    if (getrlimit(RLIMIT_NOFILE, &saved) != 0) {
        return 0x80;
    }
    rlimit lowered = saved;
    if (c.limit != 0) {
        lowered.rlim_cur = c.limit;
    }
    faults::fail_opens("/dev/null", c.null_errors);
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
        return 0x80;
    }
    prepare_process();
    int open_after = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags != -1) {
            open_after |= 1 << fd;
        }
        if (flags != -1 && (flags & O_ACCMODE) == O_WRONLY) {
            open_after |= 8 << fd;
        }
    }
    if (setrlimit(RLIMIT_NOFILE, &saved) != 0) {
        return 0x80;
    }
    return open_after;
}

class StandardDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(StandardDescriptors, AreOpenedOnDevNullWithoutLeaks) {
    const DescriptorCase& c = GetParam();
    ASSERT_EQ(std::fflush(nullptr), 0);  // the child must not write this process's buffers
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::exit(descriptors_after(c));  // exit, not _exit: coverage counts are written at exit
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c << ": status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.open_after) << c;
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardDescriptors, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace wordfilter
