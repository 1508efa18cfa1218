/* The floor of the benchmark: the least a program can do with the job.
 * It reads "Input.txt" and writes its bytes to "Output.txt" and to standard
 * output, nothing else. */
#include <fcntl.h>
#include <unistd.h>

/* Writes data[0, size) to fd. Returns 0, or -1 if a write failed. */
static int write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written <= 0) {
            return -1;
        }
        data += written;
        size -= (size_t)written;
    }
    return 0;
}

int main(void) {
    static char job[1 << 16];
    const int input = open("Input.txt", O_RDONLY);
    if (input == -1) {
        return 1;
    }
    const ssize_t size = read(input, job, sizeof job);
    if (size < 0 || close(input) != 0) {
        return 1;
    }
    const int output = open("Output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output == -1) {
        return 1;
    }
    if (write_all(output, job, (size_t)size) != 0 || close(output) != 0) {
        return 1;
    }
    return write_all(STDOUT_FILENO, job, (size_t)size) != 0;
}
