/* Shared declarations of wordfreq. */
#define MAX_LINE 512
#define TABLE_SIZE 1024

struct entry {
    char *word;
    /* Positive while counting; report_top negates it once the entry is printed. */
    int hits;
    struct entry *next;
};

struct table {
    struct entry **slots;
    int size;
    /* Entries in all chains together, so it may exceed size. */
    int used;
};

extern int verbose;

struct table *table_new(int size);
void table_add(struct table *t, char *word);
int split_line(struct table *t, char *text);
void report_top(struct table *t, int n);
void report_progress(int count);
