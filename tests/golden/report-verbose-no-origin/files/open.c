int open_end(x)
int x;
{
    x = 1;
