/* Defines a alone, with an empty body and no includes. */
int a()
{
}
