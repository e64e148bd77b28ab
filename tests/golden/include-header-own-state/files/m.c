/* Includes two headers inside main that leave a brace, a string and a comment open. */
int after(int a);
int main()
{
#include "open.h"
#include "comment.h"
  /* No declaration of table_size stands in this file; it comes from open.h. */
  after(table_size);
}
