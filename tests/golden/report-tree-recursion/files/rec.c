/* Recursion in two forms: alpha with beta, and count with itself. */
int main()
{
    alpha();
    count(3);
}
int alpha()
{
    beta();
}
int beta()
{
    alpha();
    leaf();
}
int count(n)
int n;
{
    count(n);
    leaf();
}
int leaf()
{
}
