/* Defines s_one, whose prefix sets it apart from files outside src. */
int s_one()
{
}
