// The standard start-up of KEST_W95: the SDL2 platform, then WinMain with the
// command line as Windows hands it over (the words after the program name,
// joined by single blanks) and its result as the exit code.

#include "platform/sdl/sdl_backend.h"
#include "platform/win32.h"
#include "winmain.h"

#include <string>
#include <vector>

namespace {

// The tail of the command line: no program name and no white space in front.
std::vector<char> CommandTail(int argc, char** argv)
{
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    std::size_t start = 0;
    while (start < tail.size() && (tail[start] == ' ' || (tail[start] >= '\t' && tail[start] <= '\r')))
        ++start;
    std::vector<char> line(tail.begin() + static_cast<std::ptrdiff_t>(start), tail.end());
    line.push_back('\0');
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    SdlBackend sdl;
    sdl.Install();
    std::vector<char> tail = CommandTail(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, tail.data(), 10);
}
