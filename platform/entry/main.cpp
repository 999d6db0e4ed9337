// The process entry of a Linux build: hands the program its command tail the
// way Windows does. One argument (as a parent passes the tail) goes through
// unchanged; several are joined by single blanks.
#include <windows.h>
#include <string>

int main(int argc, char** argv)
{
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
}
