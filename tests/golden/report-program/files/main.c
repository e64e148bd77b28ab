/* main.c - reads stock lines from the command line and prints the stock */
#include "stock.h"

ITEM *root = NULL;
int item_total = 0;
char *program_name;
static int line_count;

int main(argc, argv)
int argc;
char **argv;
{
    int i;
    char buffer[NAME_LEN];

    program_name = argv[0];
    for (i = 1; i < argc; i++) {
        line_count++;
        if (parse_line(argv[i]) == 0)
            report_error(argv[i]);
    }
    print_items(root, 0);
    printf("%d items, total value %f\n", item_total, stock_value(root));
    return 0;
}

static void report_error(text)
char *text;
{
    printf("%s: bad line %d: %s\n", program_name, line_count, text);
}
