#if 0
int unused(void) {
#endif

int pick(int a)
{
#ifdef FAST
  if (a > 0) {
#else
  if (a >= 0) {
#endif
    a = a * 2;
  }
  return a;
}

#if defined(WIDE)
int wide(long v) {
#elif defined(NARROW)
int wide(short v) {
#else
int wide(int v) {
#endif
  return pick((int)v);
}

int main(void)
{
  return wide(1);
}
