/* Two separate call chains: WinMain to setup, WndProc to paint. */
int WinMain(hInst)
int hInst;
{
    setup();
}
long WndProc(hWnd)
int hWnd;
{
    paint();
}
int setup()
{
}
int paint()
{
}
