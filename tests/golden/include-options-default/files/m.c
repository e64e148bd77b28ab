/*
 * Puts a further call-like name after each header name, before an empty main.
 */
#include "q.h" tail_q(1)
#include <a.h> tail_a(1)
int main()
{
}
