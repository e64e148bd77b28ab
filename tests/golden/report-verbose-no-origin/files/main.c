/* Calls helper, which has a prototype, and missing, which has none. */
int helper(int n);

int main()
{
    helper(1);
    missing(2);
    return 0;
}
void lonely(void);
