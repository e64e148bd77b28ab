/* wordfreq: counts the words of its input and prints the most frequent. */
#include <stdio.h>
#include "wordfreq.h"

int verbose = 0;
static char line[MAX_LINE];

int main(argc, argv)
int argc;
char **argv;
{
    struct table *words;
    int count;

    if (argc > 1)
        verbose = 1;
    words = table_new(TABLE_SIZE);
    while (fgets(line, MAX_LINE, stdin) != NULL) {
        count = split_line(words, line);
        if (verbose)
            report_progress(count);
    }
    report_top(words, 10);
    return 0;
}

void report_progress(int count)
{
    fprintf(stderr, "%d words\n", count);
}
