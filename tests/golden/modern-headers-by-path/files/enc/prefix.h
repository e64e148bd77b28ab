/* Adds one, under the same file name as dec's subtracting header. */
static int enc_prefix(int v)
{
  return v + 1;
}
