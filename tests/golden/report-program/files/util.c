/* util.c - reading one stock line of the form name=count*price */
#include "stock.h"

enum state { IN_NAME, IN_COUNT, IN_PRICE };

/* The read position shared by all the readers here; each leaves it on the first character it did
   not take. */
static char *cursor;

static int read_number()
{
    int value;

    /* Without a digit the result is 0 and the cursor stays put; "42" goes from 4 to 4 * 10 + 2. */
    value = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        value = value * 10 + (*cursor - '0');
        cursor++;
    }
    return value;
}

static int read_term()
{
    int value;

    if (*cursor == '(') {
        cursor++;
        /* Calls back into read_sum, so sums nest: "(1+2)+3" gives 3 here and 6 in the outer sum. */
        value = read_sum();
        cursor++;
        return value;
    }
    return read_number();
}

static int read_sum()
{
    int value;

    value = read_term();
    while (*cursor == '+') {
        cursor++;
        value = value + read_term();
    }
    return value;
}

int parse_line(line)
char *line;
{
    char name[NAME_LEN];
    int i;
    QTY count;

    cursor = line;
    i = 0;
    /* Leaves room for the NUL. A name of 32 or more characters stops short of its '=' and is
       refused below. */
    while (*cursor != '=' && *cursor != '\0' && i < NAME_LEN - 1)
        name[i++] = *cursor++;
    name[i] = '\0';
    if (*cursor != '=')
        return 0;
    cursor++;
    count = read_sum();
    if (*cursor != '*')
        return 0;
    cursor++;
    /* For "nut=2+3*4" the sum ends at '*' with 5, so the item gets count 5 and price 4. */
    add_item(name, count, (double) read_number());
    return 1;
}
