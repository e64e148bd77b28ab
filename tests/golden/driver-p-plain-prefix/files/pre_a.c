/* Defines f, empty, in a file whose name starts with pre_. */
int f(void)
{
}
