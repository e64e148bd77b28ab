/* Defines in_two, which tells this directory from the one holding in_one. */
int in_two(void)
{
}
