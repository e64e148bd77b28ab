/*
 * Opens an extern "C" block under C++ only; a C reader skips both braces.
 */
#ifdef __cplusplus
extern "C" {
#endif

int api_open(const char *name);

static inline int api_ready(void) {
  return api_open("x") >= 0;
}

#ifdef __cplusplus
}
#endif
