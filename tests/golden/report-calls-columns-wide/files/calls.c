/* Calls seven functions, with names of 20 and 21 characters, then five of two. */
int main()
{
    twenty_chars_exactly(1);
    twenty_one_chars_long(2);
    c3();
    c4();
    c5();
    c6();
    c7();
}
