/* Defines b, in a file that *.c matches but a*b.c does not. */
int b(void)
{
}
