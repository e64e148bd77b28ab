/* Declares from_q; m.c names this header through a macro and with mismatched delimiters. */
int from_q(int a);
