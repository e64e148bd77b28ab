/* Defines in_a_y, the counterpart in a/ of in_cwd_z one level up. */
int in_a_y(void)
{
}
