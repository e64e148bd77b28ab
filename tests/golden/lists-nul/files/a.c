/* Defines an empty function with no globals and no calls. */
int a()
{
}
