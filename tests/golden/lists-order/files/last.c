/* Defines last, which depends on none of the other files' functions. */
int last()
{
}
