/* Declares from_a for m.c, which names this header in angle brackets. */
int from_a(int a);
