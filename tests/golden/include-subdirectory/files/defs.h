/* Declares in_cwd, one of three defs.h files that differ in their prototype. */
int in_cwd(int a);
