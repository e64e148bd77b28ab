/* Forms a lattice of calls, two functions to a level, from f01 down to f22. Each function on
   levels 1 to 21 calls both functions of the next level, a before b, and the two on level 22 are
   empty. Nothing here calls f01a or f01b, so the lattice has two tops. The code is small but its
   paths double at each level: one top reaches level 22 along 2^21 = 2,097,152 paths. */
int f01a()
{
    f02a();
    f02b();
}

int f01b()
{
    f02a();
    f02b();
}

int f02a()
{
    f03a();
    f03b();
}

int f02b()
{
    f03a();
    f03b();
}

int f03a()
{
    f04a();
    f04b();
}

int f03b()
{
    f04a();
    f04b();
}

int f04a()
{
    f05a();
    f05b();
}

int f04b()
{
    f05a();
    f05b();
}

int f05a()
{
    f06a();
    f06b();
}

int f05b()
{
    f06a();
    f06b();
}

int f06a()
{
    f07a();
    f07b();
}

int f06b()
{
    f07a();
    f07b();
}

int f07a()
{
    f08a();
    f08b();
}

int f07b()
{
    f08a();
    f08b();
}

int f08a()
{
    f09a();
    f09b();
}

int f08b()
{
    f09a();
    f09b();
}

int f09a()
{
    f10a();
    f10b();
}

int f09b()
{
    f10a();
    f10b();
}

int f10a()
{
    f11a();
    f11b();
}

int f10b()
{
    f11a();
    f11b();
}

int f11a()
{
    f12a();
    f12b();
}

int f11b()
{
    f12a();
    f12b();
}

int f12a()
{
    f13a();
    f13b();
}

int f12b()
{
    f13a();
    f13b();
}

int f13a()
{
    f14a();
    f14b();
}

int f13b()
{
    f14a();
    f14b();
}

int f14a()
{
    f15a();
    f15b();
}

int f14b()
{
    f15a();
    f15b();
}

int f15a()
{
    f16a();
    f16b();
}

int f15b()
{
    f16a();
    f16b();
}

int f16a()
{
    f17a();
    f17b();
}

int f16b()
{
    f17a();
    f17b();
}

int f17a()
{
    f18a();
    f18b();
}

int f17b()
{
    f18a();
    f18b();
}

int f18a()
{
    f19a();
    f19b();
}

int f18b()
{
    f19a();
    f19b();
}

int f19a()
{
    f20a();
    f20b();
}

int f19b()
{
    f20a();
    f20b();
}

int f20a()
{
    f21a();
    f21b();
}

int f20b()
{
    f21a();
    f21b();
}

int f21a()
{
    f22a();
    f22b();
}

int f21b()
{
    f22a();
    f22b();
}

/* The lattice ends here: f22a and f22b call nothing, so every path stops. */
int f22a()
{
}

int f22b()
{
}

