/* Defines in_p2_e, which tells this e.c from the one in p1. */
int in_p2_e(void)
{
}
