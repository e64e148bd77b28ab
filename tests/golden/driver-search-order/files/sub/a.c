/* Defines in_sub_a, so a mix-up with the top a.c would show. */
int in_sub_a(void)
{
}
