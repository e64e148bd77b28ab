/* Declares from_cwd; p1 holds a cwd.h too, declaring from_p1_cwd. */
int from_cwd(int a);
