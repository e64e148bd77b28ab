/* Declares from_r; m.c names this header without a closing quote. */
int from_r(int a);
