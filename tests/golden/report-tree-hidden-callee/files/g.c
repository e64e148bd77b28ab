/* Both main and first call ghost, which has just a prototype. */
int main()
{
    first();
    ghost();
}
int first()
{
    inner();
    ghost();
}
int ghost(void);
int inner()
{
}
