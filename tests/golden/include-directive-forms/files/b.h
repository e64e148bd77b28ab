/* Declares from_b and nothing else, so that name marks this header as read. */
int from_b(int a);
