/* stock.h - shared declarations of the stock keeper */
#define MAX_ITEMS 64
/* Counts the ending NUL, so a name has at most 31 characters. */
#define NAME_LEN 32

typedef struct item {
    char name[NAME_LEN];
    int count;
    double price;
    /* Smaller names hang on the left, larger ones on the right, by strcmp; NULL ends a branch. */
    struct item *left;
    struct item *right;
} ITEM;

typedef int QTY;

extern ITEM *root;
extern int item_total;
extern char *program_name;

ITEM *add_item(char *name, QTY count, double price);
ITEM *find_item(char *name);
void print_items(ITEM *node, int depth);
double stock_value(ITEM *node);
int parse_line(char *line);
