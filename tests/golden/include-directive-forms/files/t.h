/* Declares from_t, with no body, to mark this header's contents. */
int from_t(int a);
