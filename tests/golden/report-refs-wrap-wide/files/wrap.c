/* Adds 1 to one global 24 times, each on its own line, so total gathers a long list of references. */
int total;

int bump()
{
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
    total++;
}
