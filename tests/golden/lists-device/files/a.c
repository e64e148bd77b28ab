/* Defines a with empty parentheses, the old style that states no parameter types. */
int a()
{
}
