/*
 * timeGetTime reads either CLOCK_MONOTONIC in milliseconds, cut to its low 32 bits, or a virtual
 * counter kept in the statics below, which the Timer functions switch between and move. A read of
 * the virtual clock returns the value and then adds the step: from 100 with a step of 5, reads
 * give 100, 105, 110.
 */
#include "platform/timer.h"

#include <ctime>

namespace {

bool useVirtual = false;
std::uint32_t virtualMs = 0;
std::uint32_t stepPerRead = 0;

std::uint32_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace

std::uint32_t timeGetTime()
{
    if (!useVirtual)
        return MonotonicMs();
    const std::uint32_t now = virtualMs;
    virtualMs += stepPerRead;
    return now;
}

void TimerUseVirtual(std::uint32_t startMs)
{
    useVirtual = true;
    virtualMs = startMs;
    stepPerRead = 0;
}

void TimerAdvance(std::uint32_t ms)
{
    virtualMs += ms;
}

void TimerSet(std::uint32_t ms)
{
    virtualMs = ms;
}

void TimerStepPerRead(std::uint32_t ms)
{
    stepPerRead = ms;
}

void TimerUseReal()
{
    useVirtual = false;
    stepPerRead = 0;
}
