/* Declares a long type name and uses it as an empty function's return type. */
typedef unsigned long very_long_type_name_t;
very_long_type_name_t compute()
{
}
