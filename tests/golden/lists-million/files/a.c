/* Stores the result of f in g; f has no declaration here. */
int g;
int main()
{
  g = f();
}
