/* Defines fa with an empty body, so it makes no calls. */
int fa(void)
{
}
