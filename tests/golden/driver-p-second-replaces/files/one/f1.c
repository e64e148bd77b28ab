/* Defines in_one, while two/f2.c defines in_two, so output shows the directory. */
int in_one(void)
{
}
