int table_size;
{
"never closed
