/* Defines ab_star; the star is part of this file's name, unlike ab.c. */
int ab_star(void)
{
}
