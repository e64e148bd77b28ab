/* Defines in_cwd_b; no other directory here holds a b.c. */
int in_cwd_b(void)
{
}
