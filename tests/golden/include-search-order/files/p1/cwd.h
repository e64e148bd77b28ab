/* Declares from_p1_cwd, so this cwd.h is distinct from the top one. */
int from_p1_cwd(int a);
