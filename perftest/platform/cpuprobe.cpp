/*
 * Routes every processor access that the CPU identification needs through one replaceable probe: a
 * real x86 processor, a stub for other architectures, or a simulated processor that tests set up
 * field by field. The free Probe* functions forward to ActiveProbe, which falls back to a single
 * RealProcessor when no probe is installed. The simulated processor keeps its own flags word, an
 * interrupt flag and a list of Cyrix registers. A register is reached by writing its index to port
 * 0x22 and then using port 0x23, and each port access is logged to portTrace.
 */
#include "platform/cpuprobe.h"

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Picks which of the two RealProcessor bodies below is compiled; cpuid.h and x86intrin.h are only
// included on x86 targets.
#define KEST_X86 1
#else
#define KEST_X86 0
#endif

// ---------------------------------------------------------------------------
// The real processor

#if KEST_X86

std::uint32_t RealProcessor::ReadEflags()
{
    // pushf / pop, written so that the compiler keeps its stack (and the red
    // zone below it) in order.
#if defined(__x86_64__)
    return static_cast<std::uint32_t>(__builtin_ia32_readeflags_u64());
#else
    return __builtin_ia32_readeflags_u32();
#endif
}

void RealProcessor::WriteEflags(std::uint32_t value)
{
#if defined(__x86_64__)
    // On x86-64 the flags register is 64 bits wide, so the upper half is read back and kept, and
    // the 32-bit value replaces only the low half.
    const unsigned long long upper = __builtin_ia32_readeflags_u64() & ~0xFFFFFFFFull;
    __builtin_ia32_writeeflags_u64(upper | value);
#else
    __builtin_ia32_writeeflags_u32(value);
#endif
}

CpuidRegisters RealProcessor::Cpuid(std::uint32_t leaf)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Subleaf 0 is always passed, so leaves that take a subleaf in ECX report their first one.
    __cpuid_count(leaf, 0, a, b, c, d);
    return CpuidRegisters{a, b, c, d};
}

std::uint8_t RealProcessor::DivisionFlags()
{
    // sahf with AH 0 clears SF, ZF, AF, PF and CF; the division leaves the
    // quotient in AL and the remainder in AH; lahf then fetches the flags'
    // low byte into AH.
    std::uint16_t ax = 0;
    // The clobbers tell the compiler that CL and the flags change, so it keeps nothing it needs in
    // them across the block.
    __asm__ volatile("xorb %%ah, %%ah\n\t"
                     "sahf\n\t"
                     "movw $5, %%ax\n\t"
                     "movb $2, %%cl\n\t"
                     "divb %%cl\n\t"
                     "lahf\n\t"
                     : "=a"(ax)
                     :
                     : "ecx", "cc");
    return static_cast<std::uint8_t>(ax >> 8);
}

std::uint64_t RealProcessor::ReadTimeStampCounter()
{
    return __rdtsc();
}

#else

// Not an x86 processor: no identification bit, no CPUID, and a division that
// sets flags, which reads as an unidentified processor.
std::uint32_t RealProcessor::ReadEflags()
{
    // Bit 21 is clear and WriteEflags discards writes, so the identification bit never toggles and
    // CPUID reads as absent.
    return 0x202;
}

void RealProcessor::WriteEflags(std::uint32_t /*value*/)
{
}

CpuidRegisters RealProcessor::Cpuid(std::uint32_t /*leaf*/)
{
    return CpuidRegisters{0, 0, 0, 0};
}

std::uint8_t RealProcessor::DivisionFlags()
{
    return 0x46;
}

std::uint64_t RealProcessor::ReadTimeStampCounter()
{
    return 0;
}

#endif

// ---------------------------------------------------------------------------
// The simulated processor

void SimulatedProcessor::SetCyrixRegister(std::uint8_t index, std::uint8_t value, std::uint8_t writableMask)
{
    if (Register* r = Find(index)) {
        r->value = value;
        r->writableMask = writableMask;
        return;
    }
    // An existing index is overwritten in place and a new one is appended, so through this method
    // each index appears once.
    cyrixRegisters.push_back(Register{index, value, writableMask});
}

std::uint8_t SimulatedProcessor::CyrixRegister(std::uint8_t index) const
{
    for (const Register& r : cyrixRegisters)
        if (r.index == index)
            return r.value;
    // An absent register reads 0xFF, the same value PortRead gives for it.
    return 0xFF;
}

SimulatedProcessor::Register* SimulatedProcessor::Find(std::uint8_t index)
{
    for (Register& r : cyrixRegisters)
        if (r.index == index)
            return &r;
    return nullptr;
}

void SimulatedProcessor::WriteEflags(std::uint32_t value)
{
    // Before CPUID the identification bit cannot be changed.
    if (!hasCpuid)
        value = (value & ~kEflagsIdBit) | (eflags_ & kEflagsIdBit);
    // Example: with hasCpuid false and the ID bit clear, writing 0x200202 stores 0x202, so a
    // read-back shows that the toggle failed.
    eflags_ = value;
}

CpuidRegisters SimulatedProcessor::Cpuid(std::uint32_t leaf)
{
    if (!hasCpuid) {
        portTrace.push_back("cpuid without CPUID");
        return CpuidRegisters{0, 0, 0, 0};
    }
    // Leaf 0 reports 1 as the highest leaf and puts the vendor in EBX, EDX, ECX order.
    // "GenuineIntel" puts "Genu", "ineI" and "ntel" there; a shorter string is zero-padded and a
    // longer one is cut to 12 characters.
    if (leaf == 0) {
        char v[12] = {};
        std::memcpy(v, vendor.data(), vendor.size() < 12 ? vendor.size() : 12);
        CpuidRegisters r{1, 0, 0, 0};
        std::memcpy(&r.ebx, v, 4);
        std::memcpy(&r.edx, v + 4, 4);
        std::memcpy(&r.ecx, v + 8, 4);
        return r;
    }
    if (leaf == 1)
        return CpuidRegisters{leaf1Eax, 0, 0, leaf1Edx};
    return CpuidRegisters{0, 0, 0, 0};
}

std::uint32_t SimulatedProcessor::DisableInterrupts()
{
    portTrace.push_back("cli");
    // Returns 1 when interrupts were on, so a nested cli/restore pair leaves them as the outer
    // caller found them.
    const std::uint32_t previous = interruptsEnabled ? 1 : 0;
    interruptsEnabled = false;
    return previous;
}

void SimulatedProcessor::RestoreInterrupts(std::uint32_t previous)
{
    interruptsEnabled = previous != 0;
    portTrace.push_back(interruptsEnabled ? "restore 1" : "restore 0");
}

std::uint8_t SimulatedProcessor::PortRead(std::uint16_t port)
{
    std::uint8_t value = 0xFF;
    // Only port 0x23 reads the register selected through port 0x22; any other port, or an unlisted
    // index, reads 0xFF.
    if (port == 0x23)
        if (const Register* r = Find(selected_))
            value = r->value;
    char line[40];
    std::snprintf(line, sizeof line, "in %x -> %02x%s", port, value, interruptsEnabled ? " (interrupts on)" : "");
    portTrace.push_back(line);
    return value;
}

void SimulatedProcessor::PortWrite(std::uint16_t port, std::uint8_t value)
{
    char line[40];
    // The line is logged before the write takes effect, and it records whether interrupts were
    // unmasked at the time.
    std::snprintf(line, sizeof line, "out %x %02x%s", port, value, interruptsEnabled ? " (interrupts on)" : "");
    portTrace.push_back(line);
    if (port == 0x22) {
        selected_ = value;
    } else if (port == 0x23) {
        // Example: value 0x5A with mask 0xF0, writing 0xDA gives (0x5A & 0x0F) | (0xDA & 0xF0) =
        // 0xDA; with mask 0 the register stays 0x5A.
        if (Register* r = Find(selected_))
            r->value = static_cast<std::uint8_t>((r->value & ~r->writableMask) | (value & r->writableMask));
    }
}

// ---------------------------------------------------------------------------
// The active probe

namespace {

// Not owned here: whoever installs a probe keeps it alive until ProbeUse(nullptr) or another probe
// replaces it.
ProcessorProbe* activeProbe = nullptr;

} // namespace

void ProbeUse(ProcessorProbe* probe)
{
    activeProbe = probe;
}

ProcessorProbe& ActiveProbe()
{
    // Built on first use and never replaced; it serves whenever no probe is installed.
    static RealProcessor real;
    return activeProbe != nullptr ? *activeProbe : real;
}

std::uint32_t ProbeReadEflags()
{
    return ActiveProbe().ReadEflags();
}

void ProbeWriteEflags(std::uint32_t value)
{
    ActiveProbe().WriteEflags(value);
}

CpuidRegisters ProbeCpuid(std::uint32_t leaf)
{
    return ActiveProbe().Cpuid(leaf);
}

std::uint8_t ProbeDivisionFlags()
{
    return ActiveProbe().DivisionFlags();
}

std::uint32_t ProbeDisableInterrupts()
{
    return ActiveProbe().DisableInterrupts();
}

void ProbeRestoreInterrupts(std::uint32_t previous)
{
    ActiveProbe().RestoreInterrupts(previous);
}

std::uint8_t ProbePortRead(std::uint16_t port)
{
    return ActiveProbe().PortRead(port);
}

void ProbePortWrite(std::uint16_t port, std::uint8_t value)
{
    ActiveProbe().PortWrite(port, value);
}

std::uint64_t ProbeReadTimeStampCounter()
{
    return ActiveProbe().ReadTimeStampCounter();
}
