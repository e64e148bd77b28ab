/* The word table: a hash table of counted words. */
#include <stdlib.h>
#include <string.h>
#include "wordfreq.h"

static unsigned hash(char *s)
{
    unsigned h = 0;

    /* "ab" gives 97 * 31 + 98 = 3105 in ASCII, which table_add reduces to slot 33 of 1024. */
    while (*s)
        h = h * 31 + *s++;
    return h;
}

struct table *table_new(int size)
{
    struct table *t;

    t = malloc(sizeof(struct table));
    t->slots = calloc(size, sizeof(struct entry *));
    t->size = size;
    t->used = 0;
    return t;
}

void table_add(struct table *t, char *word)
{
    struct entry *e;
    unsigned slot;

    slot = hash(word) % t->size;
    for (e = t->slots[slot]; e != NULL; e = e->next) {
        if (strcmp(e->word, word) == 0) {
            e->hits++;
            return;
        }
    }
    e = malloc(sizeof(struct entry));
    /* The entry needs its own copy: word points into the line buffer, which main overwrites with
       the next line. */
    e->word = strdup(word);
    e->hits = 1;
    e->next = t->slots[slot];
    t->slots[slot] = e;
    /* Reached for new words only, so used counts distinct words. */
    t->used++;
}
