/* Reads total through helper and stores it back, so it stays 0. */
int total;
int helper()
{
    return total;
}
int main()
{
    total = helper();
    return 0;
}
