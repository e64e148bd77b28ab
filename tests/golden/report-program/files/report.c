/* report.c - printing the stock */
#include "stock.h"

static double grand_total;

/* Walks the left subtree, then the node, then the right, so items print in name order, indented
   one space per level. */
void print_items(node, depth)
ITEM *node;
int depth;
{
    int i;

    if (node == NULL)
        return;
    print_items(node->left, depth + 1);
    for (i = 0; i < depth; i++)
        putchar(' ');
    printf("%-20s %5d %8.2f\n", node->name, node->count, node->price);
    print_items(node->right, depth + 1);
}

double stock_value(node)
ITEM *node;
{
    double sum;

    if (node == NULL)
        return 0.0;
    sum = node->count * node->price;
    sum = sum + stock_value(node->left) + stock_value(node->right);
    /* Every call on a real node overwrites this; the outermost call finishes last, so its
       whole-tree sum is what remains. */
    grand_total = sum;
    return sum;
}
