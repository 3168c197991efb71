// The processor as the CPU identification sees it: CPUID, the EFLAGS
// register's identification bit, the division-flags test, byte access to the
// I/O ports 0x22 and 0x23 with interrupts masked, and the time-stamp counter.
//
// Every access goes to the active probe: the real processor by default, or a
// simulated one that tests install. The real probe never touches an I/O port:
// its port bus reads 0xFF and ignores writes, as a bus with nothing on those
// ports would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CpuidRegisters {
    std::uint32_t eax;
    std::uint32_t ebx;
    std::uint32_t ecx;
    std::uint32_t edx;
};

inline constexpr std::uint32_t kEflagsIdBit = 0x200000; // bit 21

class ProcessorProbe {
public:
    virtual ~ProcessorProbe() = default;
    virtual std::uint32_t ReadEflags() = 0;
    virtual void WriteEflags(std::uint32_t value) = 0;
    virtual CpuidRegisters Cpuid(std::uint32_t leaf) = 0;
    // Clears the low byte of the flags, divides 5 by 2 (a 16-bit dividend by
    // an 8-bit divisor) and returns the low byte of the flags afterwards.
    virtual std::uint8_t DivisionFlags() = 0;
    // Masks interrupts and returns the previous state for RestoreInterrupts.
    virtual std::uint32_t DisableInterrupts() = 0;
    virtual void RestoreInterrupts(std::uint32_t previous) = 0;
    virtual std::uint8_t PortRead(std::uint16_t port) = 0;
    virtual void PortWrite(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint64_t ReadTimeStampCounter() = 0;
};

// The processor this program runs on.
class RealProcessor final : public ProcessorProbe {
public:
    std::uint32_t ReadEflags() override;
    void WriteEflags(std::uint32_t value) override;
    CpuidRegisters Cpuid(std::uint32_t leaf) override;
    std::uint8_t DivisionFlags() override;
    std::uint32_t DisableInterrupts() override { return 0; }
    void RestoreInterrupts(std::uint32_t /*previous*/) override {}
    std::uint8_t PortRead(std::uint16_t /*port*/) override { return 0xFF; }
    void PortWrite(std::uint16_t /*port*/, std::uint8_t /*value*/) override {}
    std::uint64_t ReadTimeStampCounter() override;
};

// A processor described by a test: whether CPUID exists (the identification
// bit is writable), its vendor string and leaf 1, what the division leaves in
// the flags, and a Cyrix configuration register file behind ports 0x22/0x23.
class SimulatedProcessor final : public ProcessorProbe {
public:
    bool hasCpuid = true;
    std::string vendor = "GenuineIntel"; // 12 characters
    std::uint32_t leaf1Eax = 0x543;       // family 5
    std::uint32_t leaf1Edx = 0;
    // 0x02 (only the always-one bit): the division left the flags alone.
    std::uint8_t divisionFlags = 0x02;
    std::uint64_t timeStampCounter = 0;

    // Cyrix configuration registers by index (CCR0 0xC0, CCR2 0xC2, CCR3 0xC3,
    // DIR0 0xFE, DIR1 0xFF); a register is present when its index is listed.
    // Writes change only the writable bits.
    struct Register {
        std::uint8_t index;
        std::uint8_t value;
        std::uint8_t writableMask;
    };
    std::vector<Register> cyrixRegisters;
    void SetCyrixRegister(std::uint8_t index, std::uint8_t value, std::uint8_t writableMask);
    std::uint8_t CyrixRegister(std::uint8_t index) const;

    // What the program did to the ports and the interrupt flag, one line each:
    // "cli", "restore 1", "out 22 c3", "in 23 -> 5a", "out 23 da".
    std::vector<std::string> portTrace;
    bool interruptsEnabled = true;

    std::uint32_t ReadEflags() override { return eflags_; }
    void WriteEflags(std::uint32_t value) override;
    CpuidRegisters Cpuid(std::uint32_t leaf) override;
    std::uint8_t DivisionFlags() override { return divisionFlags; }
    std::uint32_t DisableInterrupts() override;
    void RestoreInterrupts(std::uint32_t previous) override;
    std::uint8_t PortRead(std::uint16_t port) override;
    void PortWrite(std::uint16_t port, std::uint8_t value) override;
    std::uint64_t ReadTimeStampCounter() override { return timeStampCounter; }

private:
    Register* Find(std::uint8_t index);
    std::uint32_t eflags_ = 0x202;
    std::uint8_t selected_ = 0;
};

// Makes probe the active one (null: the real processor again).
void ProbeUse(ProcessorProbe* probe);
ProcessorProbe& ActiveProbe();

// The accesses of the CPU identification and the profiler, each through the
// active probe.
std::uint32_t ProbeReadEflags();
void ProbeWriteEflags(std::uint32_t value);
CpuidRegisters ProbeCpuid(std::uint32_t leaf);
std::uint8_t ProbeDivisionFlags();
std::uint32_t ProbeDisableInterrupts();
void ProbeRestoreInterrupts(std::uint32_t previous);
std::uint8_t ProbePortRead(std::uint16_t port);
void ProbePortWrite(std::uint16_t port, std::uint8_t value);
std::uint64_t ProbeReadTimeStampCounter();
