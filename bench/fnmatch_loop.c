/* The job done the way a C programmer would reach for first: the C
 * library's fnmatch in a loop. It reads "Input.txt" as wordfilter does (a
 * pattern, a count and that many whitespace-separated words) and writes
 * the same report to "Output.txt" and standard output. It serves the
 * benchmark's jobs, not every corner of the input format. */
#include <fnmatch.h>
#include <stdio.h>
#include <string.h>

#define MAX_WORDS 100

static const char COMPLETION_MESSAGE[] =
    "\xB0\xE1\xB0\xFA\xB0\xAA\xC0\xBA Output.txt \xBF\xA1 "
    "\xC3\xE2\xB7\xC2\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.\r\n";

static char pattern[32];
static char words[MAX_WORDS][30];
static int accepted[MAX_WORDS];

/* Reads the job. Returns the number of words, or -1 on a bad job. */
static int read_job(void) {
    FILE* input = fopen("Input.txt", "rb");
    if (input == NULL) {
        return -1;
    }
    int count = 0;
    if (fscanf(input, "%31s %d", pattern, &count) != 2 || count < 0 || count > MAX_WORDS) {
        (void)fclose(input);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (fscanf(input, "%29s", words[i]) != 1) {
            (void)fclose(input);
            return -1;
        }
    }
    return fclose(input) == 0 ? count : -1;
}

/* Writes the count and the accepted words, CR LF after each. */
static int write_lines(FILE* stream, int count, int match_count) {
    if (fprintf(stream, "%d\r\n", match_count) < 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (accepted[i] && fprintf(stream, "%s\r\n", words[i]) < 0) {
            return -1;
        }
    }
    return 0;
}

int main(void) {
    const int count = read_job();
    if (count < 0) {
        return 1;
    }
    int match_count = 0;
    for (int i = 0; i < count; ++i) {
        accepted[i] = fnmatch(pattern, words[i], 0) == 0;
        match_count += accepted[i];
    }
    FILE* output = fopen("Output.txt", "wb");
    if (output == NULL || write_lines(output, count, match_count) != 0 || fclose(output) != 0) {
        return 255;
    }
    (void)write_lines(stdout, count, match_count);
    (void)fputs(COMPLETION_MESSAGE, stdout);
    return 0;
}
