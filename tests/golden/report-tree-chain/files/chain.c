/* Builds one unbranched call chain: main calls f0, each function calls the next number, and f59
   ends it with an empty body. That makes 61 functions, main included, and 60 calls, with no
   recursion and no function called twice. Each callee is defined after its caller and no
   prototypes stand ahead, so a reader meets every call before the definition it leads to. Removing
   a link would cut off all the functions after it from main. */
int main()
{
    f0();
}
int f0()
{
    f1();
}
int f1()
{
    f2();
}
int f2()
{
    f3();
}
int f3()
{
    f4();
}
int f4()
{
    f5();
}
int f5()
{
    f6();
}
int f6()
{
    f7();
}
int f7()
{
    f8();
}
int f8()
{
    f9();
}
int f9()
{
    f10();
}
int f10()
{
    f11();
}
int f11()
{
    f12();
}
int f12()
{
    f13();
}
int f13()
{
    f14();
}
int f14()
{
    f15();
}
int f15()
{
    f16();
}
int f16()
{
    f17();
}
int f17()
{
    f18();
}
int f18()
{
    f19();
}
int f19()
{
    f20();
}
int f20()
{
    f21();
}
int f21()
{
    f22();
}
int f22()
{
    f23();
}
int f23()
{
    f24();
}
int f24()
{
    f25();
}
int f25()
{
    f26();
}
int f26()
{
    f27();
}
int f27()
{
    f28();
}
int f28()
{
    f29();
}
int f29()
{
    f30();
}
int f30()
{
    f31();
}
int f31()
{
    f32();
}
int f32()
{
    f33();
}
int f33()
{
    f34();
}
int f34()
{
    f35();
}
int f35()
{
    f36();
}
int f36()
{
    f37();
}
int f37()
{
    f38();
}
int f38()
{
    f39();
}
int f39()
{
    f40();
}
int f40()
{
    f41();
}
int f41()
{
    f42();
}
int f42()
{
    f43();
}
int f43()
{
    f44();
}
int f44()
{
    f45();
}
int f45()
{
    f46();
}
int f46()
{
    f47();
}
int f47()
{
    f48();
}
int f48()
{
    f49();
}
int f49()
{
    f50();
}
int f50()
{
    f51();
}
int f51()
{
    f52();
}
int f52()
{
    f53();
}
int f53()
{
    f54();
}
int f54()
{
    f55();
}
int f55()
{
    f56();
}
int f56()
{
    f57();
}
int f57()
{
    f58();
}
int f58()
{
    f59();
}
int f59()
{
}
