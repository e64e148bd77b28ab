/* Defines in_p2_d, the third function found under the name d.c. */
int in_p2_d(void)
{
}
