/* Defines ab, in a name the pattern a*b.c would also match. */
int ab(void)
{
}
