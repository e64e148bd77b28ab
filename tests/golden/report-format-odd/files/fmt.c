/* Calls helper before its definition, with no prototype ahead of the call. */
int main()
{
    helper();
}
int helper()
{
}
