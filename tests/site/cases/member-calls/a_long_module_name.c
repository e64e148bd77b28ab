/* Calls through members, a module name longer than its column, and a
   macro that makes a string of its argument. */
#include "ops.h"

#define NAME_OF(name) #name

struct ops table;
int count;

int open_one(struct ops *p)
{
    count = count + 1;
    return p->ops->open(p, NAME_OF(count));
}

int main()
{
    table.open = open_one;
    return open_one(&table) + table.close(&table);
}
