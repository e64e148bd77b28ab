/*
 * Includes /dev/zero, which never ends, and /dev/null, which is empty, before f.
 */
#include "/dev/zero"
#include "/dev/null"
int f(void)
{
}
