/* Defines one empty function, a, that uses no other name. */
int a()
{
}
