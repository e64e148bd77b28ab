/* Defines a function that returns its argument unchanged; m.c includes other.h, in lower case. */
int twice(int a)
{
  return a;
}
