// The process entry of a Linux build: hands the program its command tail the
// way Windows does. One argument (as a parent passes the tail) goes through
// unchanged; several are joined by single blanks.
#include <windows.h>

#include <csignal>
#include <string>

namespace w32::display {
void refuse_unusable_settings(bool any_size);
void program_ended();
}
namespace w32::user {
void refuse_bad_input_seams();
}

// The layer's own probes run on tiny screens; programs need 640 x 480.
#ifdef W32_ENTRY_ANY_SETTING
constexpr bool any_size = true;
#else
constexpr bool any_size = false;
#endif

int main(int argc, char** argv)
{
    // A file size limit then fails the write, which the program reports,
    // instead of killing it in the middle of a line.
    std::signal(SIGXFSZ, SIG_IGN);
    // A setting the display cannot offer ends the program before it starts.
    w32::display::refuse_unusable_settings(any_size);
    w32::user::refuse_bad_input_seams();
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    const int status = WinMain(GetModuleHandleA(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
    w32::display::program_ended();
    return status;
}
