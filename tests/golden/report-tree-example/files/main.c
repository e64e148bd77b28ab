/* Calls alpha, then beta; beta is an empty function defined below. */
int main()
{
    alpha();
    beta();
}
int beta()
{
}
