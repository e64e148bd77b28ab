/* Subtracts one; enc has a prefix.h too, which adds one instead. */
static int dec_prefix(int v)
{
  return v - 1;
}
