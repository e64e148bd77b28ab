/* Here main calls helper, which returns its argument unchanged, then puts. */
int helper(int n)
{
    return n;
}

int main()
{
    helper(1);
    puts("x");
}
