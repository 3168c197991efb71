// The threads of the test's own process, as /proc lists them. A thread that
// has been joined may stay listed for a moment after the join returns (the
// kernel wakes the joiner before it has taken the thread off the list), so a
// test that expects a thread gone asks for the count once it has settled.
#pragma once

#include <dirent.h>
#include <unistd.h>

namespace launchertest {

inline int Threads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// The count once it is the one expected, or after five seconds of waiting
// for it (a pending pause of the sound output comes within a few).
inline int ThreadsOnceSettled(int expected)
{
    for (int i = 0; i < 500 && Threads() != expected; ++i)
        usleep(10000);
    return Threads();
}

}  // namespace launchertest
