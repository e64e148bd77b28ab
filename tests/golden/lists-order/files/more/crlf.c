/* Defines crlf, an empty function in the more subdirectory. */
int crlf()
{
}
