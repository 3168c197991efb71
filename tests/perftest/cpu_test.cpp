/*
 * Checks CpuIdentify and CyrixIdentify against a simulated processor installed with ProbeUse, then
 * against the real one. The word they return holds the vendor from bit 16 (0 Intel, 2 AMD, 1
 * Cyrix, 0xFF any other), the base family in the low nibble, and feature bits above it: 0x200 for
 * the floating-point unit, 0x400 for the time stamp counter and 0x100 for MMX, as the cases show.
 * With CPUID the vendor string and leaf 1 decide; without it a division flag test picks between a
 * 486 and the Cyrix path, which probes configuration registers through ports 0x22 and 0x23, each
 * access traced in portTrace. The fixture installs the simulator in SetUp and removes it in
 * TearDown.
 */
#include "cpu.h"

#include "platform/cpuprobe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

// Bits of the leaf-1 EDX the simulator reports, not the bits of the identity word.
constexpr std::uint32_t kFpu = 1u << 0;
constexpr std::uint32_t kTsc = 1u << 4;
constexpr std::uint32_t kMmx = 1u << 23;

// Packs family into bits 8–11, model into 4–7 and stepping into 0–3, as leaf 1 EAX does; the cases
// expect model and stepping to play no part in the word.
std::uint32_t Leaf1Eax(std::uint32_t family, std::uint32_t model = 2, std::uint32_t stepping = 3)
{
    return (family << 8) | (model << 4) | stepping;
}

class CpuTest : public ::testing::Test {
protected:
    void SetUp() override { ProbeUse(&cpu); }
    // nullptr returns the probes to the real processor, as the real-processor tests rely on.
    void TearDown() override { ProbeUse(nullptr); }

    // A Cyrix register file: CCR0, CCR2, CCR3, DIR0 and DIR1, with the
    // writable bits of CCR2 and CCR3 given.
    void CyrixRegisters(std::uint8_t ccr2Mask, std::uint8_t ccr3Mask, std::uint8_t dir0, std::uint8_t dir1 = 0x05)
    {
        // CCR0 is fully writable; CCR2 and CCR3 only in the masked bits; DIR0 and DIR1 are
        // read-only.
        cpu.SetCyrixRegister(0xC0, 0x10, 0xFF);
        cpu.SetCyrixRegister(0xC2, 0x5A, ccr2Mask);
        cpu.SetCyrixRegister(0xC3, 0xA5, ccr3Mask);
        cpu.SetCyrixRegister(0xFE, dir0, 0x00);
        cpu.SetCyrixRegister(0xFF, dir1, 0x00);
    }

    // The simulator records this entry when CPUID runs on a processor marked as lacking it.
    bool ExecutedCpuidWithoutIt() const
    {
        for (const std::string& t : cpu.portTrace)
            if (t == "cpuid without CPUID")
                return true;
        return false;
    }

    SimulatedProcessor cpu;
};

// ---------------------------------------------------------------------------
// With CPUID

TEST_F(CpuTest, WordFromVendorFamilyAndFeatures)
{
    struct Case {
        const char* vendor;
        std::uint32_t eax;
        std::uint32_t edx;
        std::uint32_t word;
    };
    // E.g. family 6 with FPU and TSC gives 6 + 0x200 + 0x400 = 0x606, and MMX adds 0x100 for
    // 0x706.
    const Case cases[] = {
        {"GenuineIntel", Leaf1Eax(6), kFpu | kTsc, 0x606},
        {"GenuineIntel", Leaf1Eax(6), kFpu | kTsc | kMmx, 0x706},
        {"GenuineIntel", Leaf1Eax(5), kFpu | kTsc, 0x605},
        {"GenuineIntel", Leaf1Eax(5), kFpu | kTsc | kMmx, 0x705},
        {"GenuineIntel", Leaf1Eax(6), 0, 0x6},              // the only way to the word 6
        {"GenuineIntel", Leaf1Eax(4), kFpu, 0x204},
        {"GenuineIntel", 0x000906EA, 0xBFEBFBFF, 0x706},    // extended model bits are ignored
        {"GenuineIntel", 0x00000F41, kFpu, 0x20F},          // family 15
        {"GenuineIntel", 0x0FF00F00, 0, 0xF},               // the extended family is not added
        {"GenuineIntel", Leaf1Eax(6), 0xFFFFFFFF & ~(kFpu | kTsc | kMmx), 0x6}, // other feature bits unused
        {"AuthenticAMD", Leaf1Eax(5), kFpu | kTsc | kMmx, 0x20705},
        {"AuthenticAMD", 0x00A50F00, kFpu | kTsc | kMmx, 0x2070F}, // a modern AMD: base family 15
        {"NexGenDriven", Leaf1Eax(5), kFpu, 0xFF0205},
        {"UMC UMC UMC ", Leaf1Eax(4), 0, 0xFF0004},
        {"GenuineIntek", Leaf1Eax(6), kFpu, 0xFF0206},
        {"genuineintel", Leaf1Eax(6), kFpu | kTsc, 0x606},  // letter case does not matter
        {"GENUINEINTEL", Leaf1Eax(5), kFpu, 0x205},
        {"authenticamd", Leaf1Eax(6), kFpu, 0x20206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vendor << " eax " << std::hex << c.eax);
        cpu.vendor = c.vendor;
        cpu.leaf1Eax = c.eax;
        cpu.leaf1Edx = c.edx;
        // Cleared per case so each case checks only its own port use.
        cpu.portTrace.clear();
        EXPECT_EQ(CpuIdentify(), c.word);
        EXPECT_TRUE(cpu.portTrace.empty()); // no port is touched outside the Cyrix line
    }
}

TEST_F(CpuTest, CyrixWithCpuidOrsTheFamilyOntoTheClass)
{
    struct Case {
        std::uint8_t dir0;
        std::uint32_t family;
        std::uint32_t edx;
        std::uint32_t word;
    };
    // DIR0 gives the class (0x31 is 6, 0x2A is 5, 0x05 is 4), ORed with the leaf-1 family and the
    // feature bits: 0x10006 | 5 | 0x700 = 0x10707.
    const Case cases[] = {
        {0x31, 5, kFpu | kTsc | kMmx, 0x10707}, // class 6 with leaf-1 family 5: 6 | 5 = 7
        {0x31, 6, kFpu, 0x10206},
        {0x2A, 5, kFpu, 0x10205},
        {0x05, 4, 0, 0x10004},
        {0x40, 5, kFpu, 0x205}, // no class: vendor 0 with the leaf-1 family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir0));
        cpu.vendor = "CyrixInstead";
        cpu.leaf1Eax = Leaf1Eax(c.family);
        cpu.leaf1Edx = c.edx;
        cpu.cyrixRegisters.clear();
        CyrixRegisters(0xFF, 0xFF, c.dir0);
        EXPECT_EQ(CpuIdentify(), c.word);
    }
    // The registers of the last case (DIR0 0x40) remain, so the result is again 0x205.
    cpu.vendor = "cyrixINSTEAD";
    EXPECT_EQ(CpuIdentify(), 0x205u); // the same path, whatever the case
    // The trace was not cleared, and the Cyrix path has used the ports.
    EXPECT_FALSE(cpu.portTrace.empty());
}

TEST_F(CpuTest, IdentificationFlagIsPutBack)
{
    for (bool hasCpuid : {true, false}) {
        SCOPED_TRACE(hasCpuid);
        cpu.hasCpuid = hasCpuid;
        // CpuIdentify flips the identification bit to test for CPUID; the test expects these
        // starting flags back whether or not the bit moved.
        cpu.WriteEflags(0x246);
        CpuIdentify();
        EXPECT_EQ(cpu.ReadEflags(), 0x246u);
    }
}

// ---------------------------------------------------------------------------
// Without CPUID

TEST_F(CpuTest, WithoutCpuidTheDivisionTestChoosesTheRoad)
{
    struct Case {
        const char* name;
        std::uint8_t divisionFlags;
        bool cyrix;
        std::uint8_t ccr2Mask, ccr3Mask, dir0;
        std::uint32_t word;
    };
    // 0x02 means the division left every flag but the always-set bit 1 clear, which sends the
    // identification down the Cyrix path; any other value gives a 486, word 4, without port
    // access.
    const Case cases[] = {
        {"division sets flags: a 486", 0x46, false, 0, 0, 0, 4},
        {"division sets only carry", 0x03, false, 0, 0, 0, 4},
        {"flags untouched, neither register writable", 0x02, true, 0x00, 0x00, 0x00, 0x10004},
        {"flags untouched, only CCR2 writable", 0x02, true, 0x04, 0x00, 0x00, 0x10004},
        {"flags untouched, DIR0 0x2C", 0x02, true, 0x04, 0x80, 0x2C, 0x10005},
        {"flags untouched, DIR0 0x35", 0x02, true, 0x00, 0x80, 0x35, 0x10006},
        {"flags untouched, DIR0 0x40", 0x02, true, 0xFF, 0xFF, 0x40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cpu.hasCpuid = false;
        // The features are not reported without CPUID: a 486 gives 4, not 0x704.
        cpu.leaf1Edx = kFpu | kTsc | kMmx; // there, but not to be seen without CPUID
        cpu.divisionFlags = c.divisionFlags;
        cpu.cyrixRegisters.clear();
        cpu.portTrace.clear();
        CyrixRegisters(c.ccr2Mask, c.ccr3Mask, c.dir0);
        EXPECT_EQ(CpuIdentify(), c.word);
        EXPECT_EQ(cpu.portTrace.empty(), !c.cyrix);
        EXPECT_FALSE(ExecutedCpuidWithoutIt());
    }
}

// ---------------------------------------------------------------------------
// CyrixIdentify

TEST_F(CpuTest, CyrixClassesByCodeAtEveryEdge)
{
    struct Case {
        std::uint8_t code;
        std::uint32_t result;
    };
    // Codes come in pairs at the first and last value of each range, e.g. 0x28 and 0x2F both give
    // class 5 while 0x27 and 0x30 just outside do not.
    const Case cases[] = {
        {0x00, 0x10004}, {0x07, 0x10004}, {0x08, 0},       {0x0F, 0},       {0x10, 0x10004}, {0x13, 0x10004},
        {0x14, 0},       {0x19, 0},       {0x1A, 0x10004}, {0x1F, 0x10004}, {0x20, 0},       {0x27, 0},
        {0x28, 0x10005}, {0x2F, 0x10005}, {0x30, 0x10006}, {0x37, 0x10006}, {0x38, 0},       {0x80, 0},
        {0xFC, 0},       {0xFD, 0x10004}, {0xFE, 0x10004}, {0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        cpu.cyrixRegisters.clear();
        CyrixRegisters(0x00, 0x80, c.code); // CCR3 writable: the code is DIR0
        EXPECT_EQ(CyrixIdentify(), c.result);
    }
}

TEST_F(CpuTest, WritabilityDecidesWhereTheCodeComesFrom)
{
    struct Case {
        std::uint8_t ccr2Mask, ccr3Mask;
        bool readsDir;
        std::uint32_t result; // with DIR0 0x40, which has no class
    };
    // The probes flip bit 2 of CCR2 and bit 7 of CCR3; DIR0 is read only when CCR3's bit 7 is
    // writable, otherwise a code of 0xFD or 0xFE stands in and gives class 4.
    const Case cases[] = {
        {0x00, 0x00, false, 0x10004}, // 0xFD
        {0x04, 0x00, false, 0x10004}, // 0xFE
        {0xFB, 0x7F, false, 0x10004}, // writable, but not in the bits that are tried
        {0x00, 0x80, true, 0},
        {0x04, 0x80, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.ccr2Mask) << " " << int(c.ccr3Mask));
        cpu.cyrixRegisters.clear();
        cpu.portTrace.clear();
        CyrixRegisters(c.ccr2Mask, c.ccr3Mask, 0x40);
        EXPECT_EQ(CyrixIdentify(), c.result);
        // "out 22 fe" is the index write that selects DIR0.
        bool readDir0 = false;
        for (const std::string& t : cpu.portTrace)
            readDir0 = readDir0 || t == "out 22 fe";
        EXPECT_EQ(readDir0, c.readsDir);
        EXPECT_EQ(cpu.CyrixRegister(0xC2), 0x5A); // both hold their first values again
        EXPECT_EQ(cpu.CyrixRegister(0xC3), 0xA5);
    }
}

TEST_F(CpuTest, EveryRegisterAccessIsAnIndexDataPairWithInterruptsMasked)
{
    // DIR0 0x31 is class 6, so the result is 0x10006.
    CyrixRegisters(0xFF, 0xFF, 0x31, 0x05);
    EXPECT_EQ(CyrixIdentify(), 0x10006u);
    // Each access masks interrupts, writes the register index to port 0x22, reads or writes the
    // data at port 0x23, then restores the earlier interrupt state (1, enabled here).
    auto pair = [](const char* index, std::string data) {
        return std::vector<std::string>{"cli", std::string("out 22 ") + index, data, "restore 1"};
    };
    std::vector<std::string> expected;
    // The flipped values are 0x5A ^ 0x04 = 0x5E and 0xA5 ^ 0x80 = 0x25.
    for (const auto& p : {
             // CCR2: read, flip bit 2, read CCR0 between, read back, put back
             pair("c2", "in 23 -> 5a"), pair("c2", "out 23 5e"), pair("c0", "in 23 -> 10"),
             pair("c2", "in 23 -> 5e"), pair("c2", "out 23 5a"),
             // CCR3 with bit 7
             pair("c3", "in 23 -> a5"), pair("c3", "out 23 25"), pair("c0", "in 23 -> 10"),
             pair("c3", "in 23 -> 25"), pair("c3", "out 23 a5"),
             // DIR0, then DIR1
             pair("fe", "in 23 -> 31"), pair("ff", "in 23 -> 05")})
        expected.insert(expected.end(), p.begin(), p.end());
    EXPECT_THAT(cpu.portTrace, ElementsAreArray(expected));
    EXPECT_TRUE(cpu.interruptsEnabled);
}

TEST_F(CpuTest, MaskedInterruptsStayMasked)
{
    // Interrupts already masked before the call must not be enabled by the restores.
    CyrixRegisters(0x00, 0x00, 0x00);
    cpu.interruptsEnabled = false;
    CyrixIdentify();
    EXPECT_FALSE(cpu.interruptsEnabled);
    for (const std::string& t : cpu.portTrace)
        EXPECT_NE(t, "restore 1");
}

// ---------------------------------------------------------------------------
// The real processor

std::string CpuinfoField(const std::string& name)
{
    // Returns the text after the first colon of the first line starting with name, with leading
    // spaces and tabs removed, or an empty string if no line matches.
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name, 0) != 0)
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        return value;
    }
    return "";
}

bool HasCpuinfoFlag(const std::string& flags, const std::string& flag)
{
    // Splits the flags at whitespace and matches whole words, so "fpu" does not match a longer
    // flag containing it.
    std::istringstream in(flags);
    for (std::string f; in >> f;)
        if (f == flag)
            return true;
    return false;
}

TEST(RealProcessorTest, GivesThisMachinesVendorAndBaseFamily)
{
#if !defined(__x86_64__) && !defined(__i386__)
    GTEST_SKIP() << "not an x86 processor";
#else
    ProbeUse(nullptr);
    const std::string vendor = CpuinfoField("vendor_id");
    const std::string family = CpuinfoField("cpu family");
    const std::string flags = CpuinfoField("flags");
    ASSERT_FALSE(vendor.empty());
    ASSERT_FALSE(family.empty());
    const std::uint32_t word = CpuIdentify();

    // Any vendor other than the two named is expected as 0xFF.
    std::uint32_t expectedVendor = 0xFF;
    if (vendor == "GenuineIntel")
        expectedVendor = 0;
    else if (vendor == "AuthenticAMD")
        expectedVendor = 2;
    EXPECT_EQ(word >> 16, expectedVendor) << vendor;
    // /proc/cpuinfo adds the extended family to a base family of 15.
    const int listed = std::stoi(family);
    EXPECT_EQ(static_cast<int>(word & 0x0F), listed >= 15 ? 15 : listed);
    EXPECT_EQ((word & kCpuFpu) != 0, HasCpuinfoFlag(flags, "fpu"));
    EXPECT_EQ((word & kCpuTsc) != 0, HasCpuinfoFlag(flags, "tsc"));
    EXPECT_EQ((word & kCpuMmx) != 0, HasCpuinfoFlag(flags, "mmx"));
    // The model bits 4–7 and the top byte above the vendor stay clear.
    EXPECT_EQ(word & 0xFF0000F0u, 0u);
#endif
}

TEST(RealProcessorTest, InstructionsRunAndPortsStayUntouched)
{
    RealProcessor real;
    // CPUID exists on every x86-64 processor: the identification bit moves.
    const std::uint32_t flags = real.ReadEflags();
    // Flipping and reading back the identification bit shows that CPUID exists; the original flags
    // are written back before the checks.
    real.WriteEflags(flags ^ kEflagsIdBit);
    const std::uint32_t flipped = real.ReadEflags();
    real.WriteEflags(flags);
    EXPECT_NE(flipped & kEflagsIdBit, flags & kEflagsIdBit);
    EXPECT_EQ(real.ReadEflags() & kEflagsIdBit, flags & kEflagsIdBit);
    // lahf always reports bit 1 set and bits 3 and 5 clear.
    const std::uint8_t division = real.DivisionFlags();
    EXPECT_EQ(division & 0x2A, 0x02);
    // The counter counts.
    const std::uint64_t t0 = real.ReadTimeStampCounter();
    const std::uint64_t t1 = real.ReadTimeStampCounter();
    EXPECT_GT(t1, t0);
    // A port bus with nothing on it.
    real.PortWrite(0x22, 0xC3);
    EXPECT_EQ(real.PortRead(0x23), 0xFF);
    EXPECT_EQ(real.PortRead(0x22), 0xFF);
}

TEST(RealProcessorTest, CyrixIdentifyOnTheRealBusFindsNothingWritable)
{
    ProbeUse(nullptr);
    // Reads of 0xFF that never change: neither register is writable.
    EXPECT_EQ(CyrixIdentify(), 0x10004u);
}

} // namespace
