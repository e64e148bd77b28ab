/* With main just a prototype, start calls helper and external instead. */
int main(void);
int early()
{
}
int start()
{
    helper();
    external(1);
}
int helper()
{
}
int zed()
{
}
