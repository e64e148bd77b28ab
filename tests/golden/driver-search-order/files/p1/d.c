/* Defines in_p1_d, so this d.c is distinct from those above and in p2. */
int in_p1_d(void)
{
}
