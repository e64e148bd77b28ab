/* Defines s_two, the partner in src of s_one. */
int s_two()
{
}
