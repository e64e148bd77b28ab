/* Declares d_from_cwd, the prototype m.c gets if its d.h resolves here. */
int d_from_cwd(int a);
