/* Defines an empty fb and, unlike a.c, includes no header. */
int fb(void)
{
}
