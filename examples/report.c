/* Splitting lines into words and printing the result. */
#include <ctype.h>
#include <stdio.h>
#include "wordfreq.h"

int split_line(struct table *t, char *text)
{
    /* start marks the word inside the caller's buffer; nothing is copied here, so text is modified
       in place. */
    char *start;
    int count = 0;

    while (*text) {
        while (*text && !isalpha(*text))
            text++;
        start = text;
        while (isalpha(*text))
            text++;
        if (text > start) {
            /* The separator becomes the word's NUL and is stepped over. At the end of the text the
               NUL is already there, and stepping over it would leave the buffer. */
            if (*text)
                *text++ = '\0';
            table_add(t, start);
            count++;
        }
    }
    return count;
}

void report_top(struct table *t, int n)
{
    struct entry *best;
    struct entry *e;
    int i;

    while (n-- > 0) {
        best = NULL;
        for (i = 0; i < t->size; i++)
            for (e = t->slots[i]; e != NULL; e = e->next)
                if (e->hits > 0 && (best == NULL || e->hits > best->hits))
                    best = e;
        if (best == NULL)
            break;
        printf("%6d %s\n", best->hits, best->word);
        /* A negative count marks the entry as printed, so the next pass skips it: counts 5 and 3
           print in that order. */
        best->hits = -best->hits;
    }
    if (verbose)
        fprintf(stderr, "%d distinct words\n", t->used);
}
