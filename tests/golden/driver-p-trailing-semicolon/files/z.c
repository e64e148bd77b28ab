/* Defines in_cwd_z outside a/, so its name marks the top directory. */
int in_cwd_z(void)
{
}
