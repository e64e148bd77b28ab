/* Defines in_cwd_d, one of three d.c files told apart by function name. */
int in_cwd_d(void)
{
}
