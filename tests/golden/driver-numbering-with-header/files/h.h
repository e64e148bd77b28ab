/* Defines a whole function, so including this header adds a body. */
int fh(void)
{
}
