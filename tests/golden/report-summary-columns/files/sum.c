/* Uses names that differ by case: alpha is defined here, Alpha is just called. */
void Zeta(void);
int alpha()
{
    Alpha();
    _under(1);
    return 0;
}
char *alphabet()
{
    return 0;
}
void Zeta()
{
}
double beta(int x);
