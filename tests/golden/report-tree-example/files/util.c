/* The alpha function calls gamma, an empty function defined after it. */
int alpha()
{
    gamma();
}
int gamma()
{
}
