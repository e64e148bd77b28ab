/* Declares e_from_p1, the prototype m.c gets if its e.h resolves here. */
int e_from_p1(int a);
