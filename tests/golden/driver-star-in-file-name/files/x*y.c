/* Defines xy, in a file whose own name contains a star. */
int xy(void)
{
}
