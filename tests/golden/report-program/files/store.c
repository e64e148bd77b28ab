/* store.c - the tree of items, kept in name order */
#include "stock.h"

static ITEM items[MAX_ITEMS];
static int used;

static ITEM *new_item(name)
char *name;
{
    ITEM *p;

    if (used >= MAX_ITEMS)
        return NULL;
    /* Slots go out in order and are never given back: with used at 0 this takes items[0] and
       leaves used at 1. */
    p = &items[used++];
    /* strcpy checks no length, so the name and its NUL must fit in NAME_LEN bytes; parse_line cuts
       names to that size. */
    strcpy(p->name, name);
    p->count = 0;
    p->price = 0.0;
    p->left = NULL;
    p->right = NULL;
    item_total++;
    return p;
}

static ITEM *insert(node, name)
ITEM *node;
char *name;
{
    int order;

    if (node == NULL)
        return new_item(name);
    order = strcmp(name, node->name);
    if (order < 0)
        node->left = insert(node->left, name);
    else if (order > 0)
        node->right = insert(node->right, name);
    /* The caller stores this back as its link or root. An equal name changes nothing and also ends
       here. */
    return node;
}

ITEM *add_item(name, count, price)
char *name;
QTY count;
double price;
{
    ITEM *p;

    root = insert(root, name);
    /* insert returns the subtree root, not the item, so the item is looked up. NULL means that the
       name was new and the array full. */
    p = find_item(name);
    if (p != NULL) {
        /* A repeated name adds to the count but replaces the price: 3 at 5, then 2 at 7, leaves 5
           at 7. */
        p->count = p->count + count;
        p->price = price;
    }
    return p;
}

ITEM *find_item(name)
char *name;
{
    ITEM *node;
    int order;

    node = root;
    while (node != NULL) {
        order = strcmp(name, node->name);
        if (order == 0)
            return node;
        node = order < 0 ? node->left : node->right;
    }
    return NULL;
}
