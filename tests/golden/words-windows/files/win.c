/* WndProc is linked to WinMain by the lpfnWndProc assignment, not a call. */
int WinMain(hInst)
int hInst;
{
    WNDCLASS wc;
    wc.lpfnWndProc = WndProc;
    setup();
    RegisterClass(&wc);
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
