/* Defines one empty function, which takes no arguments and uses no other name. */
int fa(void)
{
}
