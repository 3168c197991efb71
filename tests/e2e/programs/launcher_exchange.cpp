// Exchanges two names over and over (renameat2 with RENAME_EXCHANGE), as
// anyone who may write to a folder can while a program uses it, until it is
// told to stop with SIGTERM or SIGINT; then puts the names back as they were
// and prints how many exchanges it made.
// Usage: e2e_launcher_exchange NAME OTHER
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

volatile sig_atomic_t stop = 0;

void Stop(int)
{
    stop = 1;
}

bool Exchange(const char* a, const char* b)
{
    return renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s NAME OTHER\n", argv[0]);
        return 2;
    }
    struct sigaction action = {};
    action.sa_handler = Stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (!Exchange(argv[1], argv[2])) {
        std::fprintf(stderr, "%s: cannot exchange %s and %s: %s\n", argv[0], argv[1], argv[2], std::strerror(errno));
        return 1;
    }
    long exchanges = 1;
    while (!stop)
        if (Exchange(argv[1], argv[2]))
            ++exchanges;
    if (exchanges % 2 == 1 && Exchange(argv[1], argv[2]))
        ++exchanges;
    std::printf("%ld\n", exchanges);
    return exchanges % 2 == 0 ? 0 : 1;
}
