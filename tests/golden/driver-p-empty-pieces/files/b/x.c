/* Defines in_b_x, an empty function whose name echoes its path. */
int in_b_x(void)
{
}
