/* Defines in_p1_e; p2 has an e.c too, with in_p2_e. */
int in_p1_e(void)
{
}
