/* Declares from_other, beside the n.c that includes it by bare name. */
int from_other(int a);
