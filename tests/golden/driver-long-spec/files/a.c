/* Supplies one function definition whose body is empty, with no globals. */
int fa(void)
{
}
