// Runs a program and prints its exit status and its peak resident size in
// KiB. A process's peak counts from its fork, before the exec, so it must
// be forked from a process as small as this one, not from an interpreter.
//
// usage: peak_rss FOLDER PROGRAM [ARGUMENT...]  (runs PROGRAM in FOLDER)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        (void)std::fprintf(stderr, "usage: peak_rss FOLDER PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child == -1) {
        std::perror("peak_rss: fork");
        return 2;
    }
    if (child == 0) {
        const int null_fd = open("/dev/null", O_WRONLY);
        if (chdir(argv[1]) != 0 || null_fd == -1 || dup2(null_fd, STDOUT_FILENO) == -1) {
            std::perror("peak_rss: child set-up");
            _exit(127);
        }
        execv(argv[2], argv + 2);
        std::perror("peak_rss: exec");
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("peak_rss: wait4");
        return 2;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // glibc declares ru_maxrss as a member of an anonymous union.
    const long peak_kib = usage.ru_maxrss;  // NOLINT(cppcoreguidelines-pro-type-union-access)
    (void)std::printf("%d %ld\n", code, peak_kib);
    return 0;
}
