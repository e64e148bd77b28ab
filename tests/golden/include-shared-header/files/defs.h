/* Declares the global and the function that m1.c and m2.c both use. */
int shared;
int helper(int n);
