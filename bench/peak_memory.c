/* Runs a program once and prints its peak resident memory in KiB.
 *
 * usage: peak_memory PROGRAM [ARGUMENT...]
 *
 * The program's standard output goes to /dev/null. The peak is the
 * ru_maxrss that wait4 reports for it. The kernel counts in it what the
 * child held before it started the program, so this launcher is a small
 * C program that forks with next to nothing of its own; a launcher such
 * as a Python interpreter would report its own size instead. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        (void)fputs("usage: peak_memory PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const pid_t pid = fork();
    if (pid == -1) {
        perror("peak_memory: fork");
        return 1;
    }
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd == -1 || dup2(null_fd, STDOUT_FILENO) == -1) {
            perror("peak_memory: /dev/null");
            _exit(127);
        }
        execv(argv[1], argv + 1);
        perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) {
        perror("peak_memory: wait4");
        return 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        (void)fprintf(stderr, "peak_memory: %s failed\n", argv[1]);
        return 1;
    }
    printf("%ld\n", usage.ru_maxrss);
    return 0;
}
