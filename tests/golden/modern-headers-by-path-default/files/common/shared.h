/* Doubles its argument; being static, each including source gets its own copy. */
static int shared(int v)
{
  return v * 2;
}
