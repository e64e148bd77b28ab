/* Defines middle in the header; its callee tally is defined in a.c. */
extern int shared;
int middle()
{
    return tally(shared);
}
