/* Includes b.h between two functions, so middle falls between first and last. */
int shared;
int first()
{
    return tally(shared);
}
#include "b.h"
int last()
{
    return tally(shared);
}
int tally(n)
int n;
{
    return n;
}
