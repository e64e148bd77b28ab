/* Shared callees and recursion: check calls itself and is reached from main, parse and emit. */
int main()
{
    parse();
    check();
    emit();
}

int parse()
{
    token();
    check();
}

int check()
{
    token();
    check();
    report();
}

int emit()
{
    check();
    parse();
}

int token()
{
    next_char();
}

int report()
{
}
