/* Mixes definition forms: a macro between return type and name, old-style parameters, a
   function-pointer parameter and a condition split over two lines. */
#define ATTR_FORMAT(a, b) __attribute__((format(printf, a, b)))

static int helper(int x) __attribute__((unused));

static int helper(int x) {
  return x + 1;
}

static void ATTR_FORMAT(1, 2)
report(const char *fmt, ...)
{
  helper(1);
}

int old_style(a, b)
int a;
char *b;
{
  return a;
}

/* The inner parentheses belong to the type of fn; the function being defined is apply. */
int apply(int (*fn)(int value), int v)
{
  if (fn(v)
      && helper(v)) {
    report("x");
  }
  return fn(v);
}

int main(void) {
  return apply(helper, old_style(1, "x"));
}
