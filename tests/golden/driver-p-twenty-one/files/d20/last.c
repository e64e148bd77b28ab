/* Defines in_d20, so output naming it shows d20 was searched. */
int in_d20(void)
{
}
