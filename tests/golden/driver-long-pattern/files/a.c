/* Holds a single function, fa, with no statements and no calls. */
int fa(void)
{
}
