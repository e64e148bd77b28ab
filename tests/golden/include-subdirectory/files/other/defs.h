/* Declares in_other, which tells this defs.h from the two elsewhere. */
int in_other(int a);
