/* Passes copy to run as a compress_fn; copy ignores both pointers and returns the size, so main
   returns 3. */
typedef unsigned long size_t;
typedef size_t (*compress_fn)(void *opaque, const void *src, size_t srcSize);

static size_t copy(void *opaque, const void *src, size_t srcSize) {
  (void)opaque;
  (void)src;
  return srcSize;
}

size_t run(compress_fn fn, const void *src, size_t srcSize)
{
  return fn(0, src, srcSize);
}

int main(void)
{
  return (int)run(copy, "abc", 3);
}
