/* Defines first, whose name matches the file's, so output order is readable. */
int first()
{
}
