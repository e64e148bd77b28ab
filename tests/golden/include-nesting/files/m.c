/*
 * Includes a three-level chain, then after.h, giving the order deep, mid, after, main.
 */
#include "l1.h"
#include "after.h"
int main()
{
}
