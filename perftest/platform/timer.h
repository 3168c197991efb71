// The millisecond timer of the platform layer.
//
// By default it reads the system's monotonic clock. Tests switch to a virtual
// clock that only moves when they say so, or by a fixed step on every read so
// that a busy wait on it comes to an end.
#pragma once

#include <cstdint>

// Milliseconds, wrapping at 2^32.
std::uint32_t timeGetTime();

// Switches to the virtual clock, standing at startMs, with no step per read.
void TimerUseVirtual(std::uint32_t startMs);
// Moves the virtual clock on (wrapping at 2^32).
void TimerAdvance(std::uint32_t ms);
// Sets the virtual clock to a time, also an earlier one.
void TimerSet(std::uint32_t ms);
// Every read of the virtual clock moves it on by ms after returning it.
void TimerStepPerRead(std::uint32_t ms);
// Back to the system's clock.
void TimerUseReal();
