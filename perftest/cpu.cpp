#include "cpu.h"

#include "platform/cpuprobe.h"

#include <cstring>

std::uint32_t CpuWord = 0;

namespace {

// Cyrix configuration registers, selected through port 0x22 and read or
// written through port 0x23.
constexpr std::uint16_t kIndexPort = 0x22;
constexpr std::uint16_t kDataPort = 0x23;
constexpr std::uint8_t kCcr0 = 0xC0;
constexpr std::uint8_t kCcr2 = 0xC2;
constexpr std::uint8_t kCcr3 = 0xC3;
constexpr std::uint8_t kDir0 = 0xFE;
constexpr std::uint8_t kDir1 = 0xFF;

// The code used when DIR0 cannot be trusted.
constexpr std::uint8_t kCodeOnlyCcr2Writable = 0xFE;
constexpr std::uint8_t kCodeNeitherWritable = 0xFD;

// Low byte of the flags after a division that leaves them alone: only the
// always-one bit 1.
constexpr std::uint8_t kDivisionUntouchedFlags = 0x02;
constexpr std::uint32_t kFamilyWithoutCpuid = 4;

std::uint8_t ReadCyrixRegister(std::uint8_t index)
{
    const std::uint32_t previous = ProbeDisableInterrupts();
    ProbePortWrite(kIndexPort, index);
    const std::uint8_t value = ProbePortRead(kDataPort);
    ProbeRestoreInterrupts(previous);
    return value;
}

void WriteCyrixRegister(std::uint8_t index, std::uint8_t value)
{
    const std::uint32_t previous = ProbeDisableInterrupts();
    ProbePortWrite(kIndexPort, index);
    ProbePortWrite(kDataPort, value);
    ProbeRestoreInterrupts(previous);
}

// Whether a bit of a register can be changed; the register keeps its value.
// The read of CCR0 in between drives the bus with something else, so that
// a port with nothing behind it does not read back what was just written.
bool CyrixBitWritable(std::uint8_t index, std::uint8_t bit)
{
    const std::uint8_t original = ReadCyrixRegister(index);
    WriteCyrixRegister(index, static_cast<std::uint8_t>(original ^ bit));
    (void)ReadCyrixRegister(kCcr0);
    const bool writable = ReadCyrixRegister(index) != original;
    WriteCyrixRegister(index, original);
    return writable;
}

std::uint32_t CyrixClass(std::uint8_t code)
{
    if (code <= 0x07 || (code >= 0x10 && code <= 0x13) || (code >= 0x1A && code <= 0x1F) || code == 0xFD ||
        code == 0xFE)
        return 0x10004;
    if (code >= 0x28 && code <= 0x2F)
        return 0x10005;
    if (code >= 0x30 && code <= 0x37)
        return 0x10006;
    return 0;
}

// stricmp: only A to Z are folded.
bool SameVendor(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

bool HasCpuid()
{
    const std::uint32_t original = ProbeReadEflags();
    ProbeWriteEflags(original ^ kEflagsIdBit);
    const std::uint32_t readBack = ProbeReadEflags();
    ProbeWriteEflags(original);
    return ((readBack ^ original) & kEflagsIdBit) != 0;
}

std::uint32_t VendorPart(const char* vendor)
{
    if (SameVendor(vendor, "GenuineIntel"))
        return 0;
    if (SameVendor(vendor, "CyrixInstead"))
        return CyrixIdentify();
    if (SameVendor(vendor, "AuthenticAMD"))
        return kCpuVendorAmd;
    return kCpuVendorOther;
}

} // namespace

std::uint32_t CpuIdentify()
{
    if (!HasCpuid()) {
        if (ProbeDivisionFlags() == kDivisionUntouchedFlags)
            return CyrixIdentify();
        return kFamilyWithoutCpuid;
    }

    const CpuidRegisters leaf0 = ProbeCpuid(0);
    char vendor[13];
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    vendor[12] = '\0';
    std::uint32_t word = VendorPart(vendor);

    const CpuidRegisters leaf1 = ProbeCpuid(1);
    word |= (leaf1.eax >> 8) & kCpuFamilyMask;
    if (leaf1.edx & (1u << 23))
        word |= kCpuMmx;
    if (leaf1.edx & (1u << 0))
        word |= kCpuFpu;
    if (leaf1.edx & (1u << 4))
        word |= kCpuTsc;
    return word;
}

std::uint32_t CyrixIdentify()
{
    const bool ccr2Writable = CyrixBitWritable(kCcr2, 0x04);
    const bool ccr3Writable = CyrixBitWritable(kCcr3, 0x80);
    std::uint8_t code;
    if (ccr3Writable) {
        code = ReadCyrixRegister(kDir0);
        (void)ReadCyrixRegister(kDir1);
    } else if (ccr2Writable) {
        code = kCodeOnlyCcr2Writable;
    } else {
        code = kCodeNeitherWritable;
    }
    return CyrixClass(code);
}
