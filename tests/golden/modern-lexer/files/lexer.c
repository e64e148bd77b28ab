/* Where to look: http://example.org/doc */
static const char *home = "http://example.org/";
static const char quote = '"';
static const char *escaped = "a \" { b";

// a note that goes on \
   to the next line {
int count(const char *s) {
  int n = 0;
  while (*s++)
    n++;   /* counted */
  return n;
}

int twice(const char *s)/* two */{
  return 2 * count(s);
}
