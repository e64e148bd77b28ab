/* Defines in_p2_c; neither p1 nor the top directory has a c.c. */
int in_p2_c(void)
{
}
