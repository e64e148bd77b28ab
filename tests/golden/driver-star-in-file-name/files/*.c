/* Defines star in a file literally named with a star, apart from ab and b. */
int star(void)
{
}
