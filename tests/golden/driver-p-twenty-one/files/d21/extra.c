/* Defines in_d21, a name that d20/last.c does not share. */
int in_d21(void)
{
}
