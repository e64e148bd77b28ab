/* Declares from_p2; p1 has no header named ptwo.h. */
int from_p2(int a);
