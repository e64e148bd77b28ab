/* Defines in_cwd_a, while sub/a.c defines in_sub_a under the same file name. */
int in_cwd_a(void)
{
}
