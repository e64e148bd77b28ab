/* Defines two_words in a file whose name contains a space. */
int two_words()
{
}
